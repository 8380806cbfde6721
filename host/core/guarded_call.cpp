#include "core/guarded_call.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>

#include <mutex>
#endif

namespace panelsim {

std::string describe(const RoutineFault& fault) {
  char address[32];
  std::snprintf(address, sizeof address, "0x%llX", static_cast<unsigned long long>(fault.address));
  return std::string(fault.what) + " at " + address;
}

#if defined(_WIN32)

namespace {

struct Guard {
  void* landing[5];  // __builtin_setjmp's buffer
  RoutineFault fault;
  Guard* outer;
  unsigned short control_word;  // x87, as the call found it
};

thread_local Guard* innermost = nullptr;

const char* exception_name(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
      return "access violation";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "privileged instruction";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "divide by zero";
    case EXCEPTION_INT_OVERFLOW:
      return "integer overflow";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK:
      return "floating-point fault";
  }
  return nullptr;  // C++ exceptions, debug output and the like are not ours
}

// Where a faulting thread resumes: on a fresh stack below the guarded call's frame.
[[noreturn]] void land() {
  Guard* guard = innermost;
  const unsigned short control_word = guard->control_word;
  asm volatile("fninit\n\tfldcw %0" : : "m"(control_word));
  __builtin_longjmp(guard->landing, 1);
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* exception) {
  Guard* guard = innermost;
  const char* what = exception_name(exception->ExceptionRecord->ExceptionCode);
  if (guard == nullptr || what == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  guard->fault = {what, reinterpret_cast<std::uintptr_t>(exception->ExceptionRecord->ExceptionAddress)};
  CONTEXT* context = exception->ContextRecord;
  // 1 KiB below the guard, aligned as after a call; the module's frames there are abandoned.
  context->Esp = ((reinterpret_cast<DWORD>(guard) - 1024) & ~DWORD{15}) - 4;
  context->Eip = reinterpret_cast<DWORD>(&land);
  context->EFlags &= ~DWORD{0x400};  // direction flag clear, as compiled code expects
  return EXCEPTION_CONTINUE_EXECUTION;
}

void prepare() {
  static const PVOID handler = AddVectoredExceptionHandler(1, on_exception);
  (void)handler;
}

// What the landing restores besides the stack.
void note_state(Guard& guard) { asm volatile("fnstcw %0" : "=m"(guard.control_word)); }

}  // namespace

// A macro, not a function: the landing must be set in the frame that the jump comes back to.
#define SET_LANDING(guard) __builtin_setjmp((guard).landing)

#else

namespace {

struct Guard {
  sigjmp_buf landing;
  RoutineFault fault;
  Guard* outer;
};

thread_local Guard* innermost = nullptr;
thread_local std::uintptr_t stack_low = 0;  // the lowest address of this thread's stack

constexpr int Signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
struct sigaction previous[sizeof Signals / sizeof Signals[0]];

// How close to the stack's end a fault counts as running out of stack.
constexpr std::uintptr_t StackMargin = 64 * 1024;

std::uintptr_t instruction_of(const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#else
  (void)uc;
  return 0;
#endif
}

// A general protection fault: a privileged instruction, or an address the processor refuses.
bool privileged_at(std::uintptr_t instruction) {
  if (instruction == 0) return false;
  // The instruction was fetched, so its bytes are readable. Skip prefixes, then compare.
  const auto* code = reinterpret_cast<const unsigned char*>(instruction);
  int i = 0;
  while (i < 4 && (code[i] == 0x66 || code[i] == 0xF2 || code[i] == 0xF3 || (code[i] & 0xF0) == 0x40)) ++i;
  // hlt, cli, sti, in, out, ins, outs; then 0F-prefixed system instructions.
  static constexpr unsigned char one_byte[] = {0xF4, 0xFA, 0xFB, 0xE4, 0xE5, 0xE6, 0xE7, 0xEC,
                                               0xED, 0xEE, 0xEF, 0x6C, 0x6D, 0x6E, 0x6F};
  static constexpr unsigned char two_byte[] = {0x01, 0x06, 0x08, 0x09, 0x20, 0x21, 0x22, 0x23, 0x30, 0x32};
  for (unsigned char op : one_byte) {
    if (code[i] == op) return true;
  }
  if (code[i] != 0x0F) return false;
  for (unsigned char op : two_byte) {
    if (code[i + 1] == op) return true;
  }
  return false;
}

const char* signal_name(int signal, const siginfo_t* info, const void* context) {
  switch (signal) {
    case SIGFPE:
      return info->si_code == FPE_INTDIV   ? "divide by zero"
             : info->si_code == FPE_INTOVF ? "integer overflow"
                                           : "floating-point fault";
    case SIGILL:
      return info->si_code == ILL_PRVOPC ? "privileged instruction" : "illegal instruction";
    default: {
      const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
      const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
      const auto stack = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
      const auto stack = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_ESP]);
#else
      const std::uintptr_t stack = address;
      (void)uc;
#endif
      if (stack_low != 0 && stack < stack_low + StackMargin && address + StackMargin > stack_low &&
          address < stack_low + StackMargin)
        return "stack overflow";
      if (info->si_code == SI_KERNEL && privileged_at(instruction_of(context))) return "privileged instruction";
      return "access violation";
    }
  }
}

void on_fault(int signal, siginfo_t* info, void* context) {
  Guard* guard = innermost;
  if (guard == nullptr) {
    // Not inside a module's routine: the fault is the host's own. Hand it to whoever had it
    // before (the sanitizers' report), or to the default action, by faulting again.
    for (std::size_t i = 0; i < sizeof Signals / sizeof Signals[0]; ++i) {
      if (Signals[i] == signal) sigaction(signal, &previous[i], nullptr);
    }
    return;
  }
  guard->fault = {signal_name(signal, info, context), instruction_of(context)};
  siglongjmp(guard->landing, 1);
}

void install_handlers() {
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  // NODEFER: the landing does not restore the signal mask, so the signal must stay unblocked.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < sizeof Signals / sizeof Signals[0]; ++i) sigaction(Signals[i], &action, &previous[i]);
}

// A stack overflow leaves no stack to handle the signal on: each thread needs an alternate
// one (a sanitizer's, when it has set one up already).
void prepare_thread() {
  thread_local bool ready = false;
  if (ready) return;
  ready = true;
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    alignas(16) thread_local unsigned char alternate[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternate;
    stack.ss_size = sizeof alternate;
    sigaltstack(&stack, nullptr);
  }
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    void* low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0) stack_low = reinterpret_cast<std::uintptr_t>(low);
    pthread_attr_destroy(&attributes);
  }
}

thread_local bool prepared = false;

void prepare() {
  if (prepared) return;  // once per thread: a guard is taken for every value routine
  static std::once_flag once;
  std::call_once(once, install_handlers);
  prepare_thread();
  prepared = true;
}

void note_state(Guard&) {}  // the jump buffer holds all that the landing restores

}  // namespace

// A macro, not a function: the landing must be set in the frame that the jump comes back to.
// No signal mask saved: cheap enough to guard every value routine.
#define SET_LANDING(guard) sigsetjmp((guard).landing, 0)

#endif

std::optional<RoutineFault> guarded_call(void (*body)(void* context), void* context) {
  prepare();
  Guard guard;  // the landing is filled by SET_LANDING, the fault by the handler
  guard.outer = innermost;
  note_state(guard);
  if (SET_LANDING(guard) != 0) {
    innermost = guard.outer;
    return guard.fault;
  }
  innermost = &guard;
  try {
    body(context);
  } catch (...) {
    innermost = guard.outer;  // a host routine called from the module threw: the guard ends here too
    throw;
  }
  innermost = guard.outer;
  return std::nullopt;
}

#undef SET_LANDING

}  // namespace panelsim
