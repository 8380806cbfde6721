// A command's expected faults: each kind becomes one line on stderr and the command's exit status.
//
//   return run_command([&] { ...; return ExitOk; },
//                      on_fault<ModuleError>(ExitModuleFault),
//                      on_fault<BitmapError>(ExitBadScenario, [&] { return config + ": the bitmap: "; }));
#pragma once

#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <utility>

namespace panelsim {

// What a command makes of one kind of fault: its exit status, and what its line says before the
// fault's own message (most faults say it all themselves, "FILE: fault" or "FILE:LINE: fault").
template <class Fault>
struct FaultStatus {
  int status;
  std::function<std::string()> lead;  // asked only when the fault comes, so it sees the state then
};

template <class Fault>
FaultStatus<Fault> on_fault(int status, std::function<std::string()> lead = {}) {
  return {status, std::move(lead)};
}

namespace detail {

// Writes the line and sets `status` when `fault` is of this kind.
template <class Fault>
bool report_fault(const std::exception_ptr& fault, const FaultStatus<Fault>& kind, int& status) {
  try {
    std::rethrow_exception(fault);
  } catch (const Fault& e) {
    std::cerr << (kind.lead ? kind.lead() : std::string()) << e.what() << "\n";
    status = kind.status;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace detail

// Runs `body` and returns its status. A fault of a listed kind, the first listed that matches as
// with catch clauses (so a base class goes last), is reported and returns that kind's status;
// any other fault goes on up as it came.
template <class Body, class... Faults>
int run_command(Body&& body, const FaultStatus<Faults>&... kinds) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    int status = 0;
    const std::exception_ptr fault = std::current_exception();
    if (!(detail::report_fault(fault, kinds, status) || ...)) throw;
    return status;
  }
}

}  // namespace panelsim
