// Calls into a module's code with the processor's faults caught: an access violation, an
// illegal or privileged instruction, a stack overflow or an integer divide by zero raised
// inside the call comes back as a RoutineFault instead of ending the process.
//
// Natively the faults arrive as signals, handled on an alternate signal stack and left with
// siglongjmp; on Windows a vectored exception handler redirects the faulting thread to a
// landing point that jumps back. Guards nest: a fault returns to the innermost guarded call,
// the one that entered the code at fault. The frames skipped are the module's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace panelsim {

struct RoutineFault {
  const char* what = "";       // "access violation", "stack overflow", ...
  std::uintptr_t address = 0;  // of the faulting instruction
};

// Runs body(context); nothing when it returns, the fault when it raised one.
std::optional<RoutineFault> guarded_call(void (*body)(void* context), void* context);

template <typename Call>
std::optional<RoutineFault> guarded(Call&& call) {
  return guarded_call([](void* c) { (*static_cast<std::remove_reference_t<Call>*>(c))(); }, &call);
}

// "WHAT at 0xADDRESS".
std::string describe(const RoutineFault& fault);

}  // namespace panelsim
