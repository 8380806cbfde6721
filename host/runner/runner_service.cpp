#include "runner/runner_service.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/describe.h"
#include "core/element_bitmaps.h"
#include "core/element_kinds.h"
#include "core/host_table.h"
#include "core/module_error.h"
#include "core/panel.h"
#include "runner/frame_io.h"
#include "runner/protocol.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace panelsim::runner {
namespace {

using namespace gauge;

// The host of the runner's gauges: the reports of the call under way go into the reply. An
// update's visibility rows are gathered into one report, and one of a few bytes when the gauge
// shows what it showed last time.
class CallHost final : public ModuleHost {
 public:
  CallHost(Simulator& simulator, ReportWriter& reports) : simulator_(simulator), reports_(reports) {}

  void begin(std::uint32_t call, std::uint32_t gauge, bool tracing) {
    call_ = call;
    gauge_ = gauge;
    tracing_ = tracing;
  }
  void end() { send_visibility(); }
  void forget(std::uint32_t gauge) { last_shown_.erase(gauge); }
  // After a fault, a gauge's next visibility goes whole, whatever reached the native side.
  void reset() {
    elements_ = 0;
    shown_.clear();
    last_shown_.clear();
  }

  Simulator& simulator() override { return simulator_; }
  bool tracing() const override { return tracing_; }
  void observe(Observation o) override {
    send_visibility();
    reports_.row(call_, o.element, o.event, o.value, o.detail);
  }
  // Numbers go as numbers: the native side writes their text.
  void observe_numbers(std::span<const NumberRow> rows, long) override {
    send_visibility();
    for (const NumberRow& r : rows) reports_.number(call_, r);
  }
  void visible(int element, bool shown) override {
    // Elements come in drawing order from the first; anything else goes as a row of its own.
    if (element != static_cast<int>(elements_)) {
      observe({element, "visible", shown ? "1" : "0", {}});
      return;
    }
    if (elements_ % 8 == 0) shown_.push_back(0);
    if (shown) shown_.back() = static_cast<std::uint8_t>(shown_.back() | 1u << (elements_ % 8));
    ++elements_;
  }
  // A whole gauge's at once: packed in one pass.
  void visibility(std::span<const std::uint8_t> shown, long update) override {
    if (elements_ != 0 || shown.empty()) {
      ModuleHost::visibility(shown, update);
      return;
    }
    shown_.assign((shown.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] != 0) shown_[i / 8] = static_cast<std::uint8_t>(shown_[i / 8] | 1u << (i % 8));
    }
    elements_ = static_cast<std::uint32_t>(shown.size());
  }
  void key_event(std::uint32_t id, std::uint32_t parameter, long) override {
    send_visibility();
    reports_.key(call_, id, parameter);
    simulator_.key_event(id, parameter);
  }
  long update() const override { return 0; }
  bool may_hold() const override { return false; }

 private:
  struct Shown {
    std::uint32_t elements = 0;
    std::vector<std::uint8_t> bits;
  };

  void send_visibility() {
    if (elements_ == 0) return;
    Shown& last = last_shown_[gauge_];
    if (last.elements == elements_ && last.bits == shown_) {
      reports_.same_visibility(call_);
    } else {
      reports_.visibility(call_, elements_, shown_);
      last.elements = elements_;
      last.bits = shown_;
    }
    elements_ = 0;
    shown_.clear();
  }

  Simulator& simulator_;
  ReportWriter& reports_;
  std::uint32_t call_ = 0;
  std::uint32_t gauge_ = 0;
  bool tracing_ = true;
  std::uint32_t elements_ = 0;                 // of the visibility being gathered
  std::vector<std::uint8_t> shown_;            // its bits
  std::map<std::uint32_t, Shown> last_shown_;  // by gauge: the last visibility sent
};

// Reports of a Sync go in parts of about this size: small enough that the native side starts
// on them soon, large enough that a part costs little beside its reports.
constexpr std::size_t PartBytes = 32 * 1024;

class Service {
 public:
  Service(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

  int run() {
    send(Hello{});
    for (;;) {
      std::optional<Message> request;
      try {
        request = read_frame(in_, request_bytes_);
      } catch (const ProtocolError& e) {
        send(Fault{std::string("panelsim runner: a garbled request: ") + e.what(), 1, "", ""});
        return 1;
      }
      if (!request) return 0;  // the native side went away: nothing left to serve
      if (std::holds_alternative<Quit>(*request)) {
        gauges_.clear();
        send(Bye{});
        return 0;
      }
      const Message reply = answer(*request);
      if (const auto* synced = std::get_if<Synced>(&reply)) {
        write_frame(out_, reports_.finish(*synced));
      } else {
        // What the calls before a fault reported reaches the trace, as in process.
        host_.end();
        if (reports_.count() > 0) write_frame(out_, reports_.finish_part());
        send(reply);
        host_.reset();
      }
      reports_.clear();
    }
  }

 private:
  Message answer(const Message& request) {
    try {
      if (const auto* load = std::get_if<Load>(&request)) return loaded(*load);
      if (const auto* sync = std::get_if<Sync>(&request)) return synced(*sync);
      if (const auto* info = std::get_if<Info>(&request)) return info_text(*info);
      return Fault{std::string("panelsim runner: ") + kind_name(request) + " is not a request", 1, "", ""};
    } catch (const ModuleError& e) {
      return Fault{e.what(), 1, e.file(), e.routine()};
    } catch (const std::exception& e) {
      return Fault{std::string("panelsim runner: ") + e.what(), 1, "", ""};
    }
  }

  Loaded loaded(const Load& load) {
    std::unique_ptr<GaugeModule> module = open_gauge_module(load.path, load.gauge);
    Loaded reply;
    reply.gauge = next_gauge_++;
    reply.description = module->description();
    for (std::int32_t id : bitmap_ids(module->description().elements)) {
      const std::span<const std::uint8_t> data = module->bitmap(id);
      reply.bitmaps.push_back({id, {data.begin(), data.end()}});
    }
    gauges_[reply.gauge] = std::move(module);
    return reply;
  }

  GaugeModule& gauge(std::uint32_t number) {
    const auto found = gauges_.find(number);
    if (found == gauges_.end()) throw std::runtime_error("a call on gauge " + std::to_string(number) + ", not loaded");
    return *found->second;
  }

  Synced synced(const Sync& sync) {
    for (const VariableChange& v : sync.variables) simulator_.set_variable(v.token, v.value);
    for (const NamedChange& n : sync.named) simulator_.set_named(n.name, n.value);
    const std::map<std::string, std::int32_t> named_before = simulator_.named_variables();
    std::set<std::string> set_here;  // by the calls: the native side sets them as it meets them

    Synced reply;
    for (std::uint32_t i = 0; i < sync.calls.size(); ++i) {
      const Call& call = sync.calls[i];
      if (call.action == Action::Set) {
        simulator_.set_variable(call.variable.token, call.variable.value);
        continue;
      }
      if (call.action == Action::SetNamed) {
        simulator_.set_named(call.named.name, call.named.value);
        set_here.insert(call.named.name);
        continue;
      }
      host_.begin(i, call.gauge, sync.tracing);
      GaugeModule& module = gauge(call.gauge);
      switch (call.action) {
        case Action::Start:
          module.start(host_);
          break;
        case Action::Update:
          module.update(host_);
          break;
        case Action::Repeat:
          module.repeat(host_);
          break;
        case Action::Press:
          reply.pressed.push_back(module.press(host_, call.x, call.y) ? 1 : 0);
          break;
        case Action::Release:
          module.release();
          break;
        case Action::Stop:
          module.stop(host_);
          break;
        case Action::Failures:
          module.set_failures({call.failures.begin(), call.failures.end()});
          break;
        case Action::Set:
        case Action::SetNamed:
          break;
        case Action::Unload:
          gauges_.erase(call.gauge);
          host_.forget(call.gauge);
          break;
      }
      host_.end();
      if (reports_.size() >= PartBytes) send_part();
    }

    for (const auto& [name, value] : simulator_.named_variables()) {
      const auto before = named_before.find(name);
      if (before == named_before.end() || before->second != value || set_here.count(name) != 0)
        reply.named.push_back({name, value});
    }
    if (sync.want_states) {
      for (const auto& [number, module] : gauges_) {
        const std::span<const ElementState> states = module->states();
        reply.states.push_back(
            {number, {states.begin(), states.end()}, {"", module->bound_variables(), module->mouse_areas()}});
      }
    }
    return reply;
  }

  // The records as `info` prints them, from a panel of their own.
  InfoText info_text(const Info& info) {
    if (!gauges_.empty()) throw std::runtime_error("Info after a Load");
    return InfoText{describe_module(info.path)};
  }

  void send(const Message& message) { write_frame(out_, message); }
  // The reports so far, while the calls after them are carried out.
  void send_part() {
    write_frame(out_, reports_.finish_part());
    reports_.clear();
  }

  std::FILE* in_;
  std::FILE* out_;
  std::vector<std::uint8_t> request_bytes_;  // of the request under way
  Simulator simulator_;                      // the native side's variables, as far as its Syncs have told
  ReportWriter reports_;                     // of the request under way
  CallHost host_{simulator_, reports_};
  std::map<std::uint32_t, std::unique_ptr<GaugeModule>> gauges_;
  std::uint32_t next_gauge_ = 0;
};

#if defined(_WIN32)

std::FILE* fault_stream = nullptr;

struct ExceptionName {
  DWORD code;
  const char* name;
};
constexpr ExceptionName ExceptionNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, "access violation"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "integer division by zero"},
    {EXCEPTION_STACK_OVERFLOW, "stack overflow"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction"},
    {EXCEPTION_PRIV_INSTRUCTION, "privileged instruction"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "floating-point division by zero"},
    {EXCEPTION_FLT_INVALID_OPERATION, "invalid floating-point operation"},
};

const char* exception_name(DWORD code) {
  for (const ExceptionName& e : ExceptionNames) {
    if (e.code == code) return e.name;
  }
  return "exception";
}

// A module that faults (an access violation, a division by zero) cannot be returned from: say
// which module it was as the reply to the request under way, and end.
LONG WINAPI report_fault(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  char line[512];
  ServiceHandler* handler = current_service_handler();
  const char* module = handler != nullptr ? handler->calling_module() : nullptr;
  std::snprintf(
      line, sizeof line, "%s: faulted inside the runner: %s (exception 0x%08lX at 0x%08lX)",
      module ? module : "a module", exception_name(code), static_cast<unsigned long>(code),
      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(exception->ExceptionRecord->ExceptionAddress)));
  write_frame(fault_stream, Fault{line, 1, module != nullptr ? module : "", ""});
  std::fflush(fault_stream);
  TerminateProcess(GetCurrentProcess(), 1);
  return EXCEPTION_EXECUTE_HANDLER;
}

#endif

}  // namespace

int serve(std::FILE* in, std::FILE* out) {
  set_trap_exit_status(TrapStatus);
#if defined(_WIN32)
  _setmode(_fileno(in), _O_BINARY);
  _setmode(_fileno(out), _O_BINARY);
  fault_stream = out;
  SetUnhandledExceptionFilter(report_fault);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#endif
  return Service(in, out).run();
}

}  // namespace panelsim::runner
