#include "runner_service.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "describe.h"
#include "element_kinds.h"
#include "frame_io.h"
#include "host_table.h"
#include "module_error.h"
#include "panel.h"
#include "protocol.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace panelsim::runner {
namespace {

using namespace gauge;

// Every bitmap the drawing code may ask for: each element's own, an icon's further images and
// a drum's mask, ImageStep identifiers apart.
std::set<std::int32_t> bitmap_ids(const GaugeDescription& gauge) {
  std::set<std::int32_t> ids;
  for (const panelsim::ElementDescription& e : gauge.elements) {
    ids.insert(e.bitmap_id);
    std::visit(Overloaded{
                   [](const StaticImageDescription&) {},
                   [](const NeedleDescription&) {},
                   [](const StringDescription&) {},
                   [&](const IconDescription& icon) {
                     for (int i = 1; i < icon.image_count; ++i) ids.insert(e.bitmap_id + ImageStep * i);
                   },
                   [&](const MovingImageDescription&) { ids.insert(e.bitmap_id + ImageStep); },
               },
               e.kind);
  }
  return ids;
}

class Service {
 public:
  Service(std::FILE* in, std::FILE* out) : in_(in), out_(out) {
    trace_.observer = [this](const TraceRow& row) {
      if (!collecting_) return;
      const auto found = index_.find(row.gauge);
      rows_.add(update_in_run_, found != index_.end() ? found->second : std::uint16_t{0xFFFF}, row.element, row.event,
                row.value, row.detail);
    };
  }

  int run() {
    send(Hello{});
    for (;;) {
      std::optional<Message> request;
      try {
        request = read_frame(in_);
      } catch (const ProtocolError& e) {
        send(Fault{std::string("panelsim runner: a garbled request: ") + e.what(), 1});
        return 1;
      }
      if (!request) return 0;  // the native side went away: nothing left to serve
      if (std::holds_alternative<Quit>(*request)) {
        panel_.reset();
        send(Bye{});
        return 0;
      }
      const Message reply = answer(*request);
      if (const auto* synced = std::get_if<Synced>(&reply)) {
        write_frame(out_, encode(*synced, rows_));
      } else {
        send(reply);
      }
      rows_.clear();
    }
  }

 private:
  Message answer(const Message& request) {
    try {
      if (const auto* load = std::get_if<Load>(&request)) return loaded(*load);
      if (const auto* sync = std::get_if<Sync>(&request)) return synced(*sync);
      if (const auto* info = std::get_if<Info>(&request)) return info_text(*info);
      return Fault{std::string("panelsim runner: ") + kind_name(request) + " is not a request", 1};
    } catch (const ModuleError& e) {
      collecting_ = false;
      return Fault{e.what(), 1};
    } catch (const std::exception& e) {
      collecting_ = false;
      return Fault{std::string("panelsim runner: ") + e.what(), 1};
    }
  }

  Loaded loaded(const Load& load) {
    if (!panel_) panel_ = std::make_unique<Panel>(trace_);
    PanelGauge& g = panel_->add_gauge(load.name, load.path);
    index_[load.name] = static_cast<std::uint16_t>(panel_->gauges().size() - 1);
    Loaded reply;
    reply.gauge_name = g.description().name;
    reply.elements = g.description().elements;
    for (std::int32_t id : bitmap_ids(g.description())) {
      const std::span<const std::uint8_t> data = g.module().bitmap(id);
      reply.bitmaps.push_back({id, {data.begin(), data.end()}});
    }
    return reply;
  }

  Synced synced(const Sync& sync) {
    if (!panel_) throw std::runtime_error("Sync before any Load");
    Simulator& sim = panel_->simulator();
    for (const VariableChange& v : sync.variables) sim.set_variable(v.token, v.value);
    for (const NamedChange& n : sync.named) sim.set_named(n.name, n.value);
    for (const FailureChange& f : sync.failures) panel_->set_failure(f.code, f.active);
    const std::map<std::string, std::int32_t> named_before = sim.named_variables();
    const std::uint64_t keys_before = sim.keys_received();

    Synced reply;
    collecting_ = true;
    switch (sync.action) {
      case Action::None:
        break;
      case Action::Start:
        panel_->start();
        break;
      case Action::Update:
        for (update_in_run_ = 0; update_in_run_ < sync.updates; ++update_in_run_) panel_->tick();
        update_in_run_ = 0;
        break;
      case Action::Press:
        panel_->press(sync.press_gauge, sync.press_x, sync.press_y);
        break;
      case Action::Release:
        panel_->release();
        break;
      case Action::Stop:
        panel_->stop();
        break;
    }
    collecting_ = false;

    const std::uint64_t sent = sim.keys_received() - keys_before;
    if (sent > sim.key_log().size()) throw std::runtime_error("more key events in one call than the host keeps");
    for (std::size_t i = sim.key_log().size() - static_cast<std::size_t>(sent); i < sim.key_log().size(); ++i)
      reply.keys.push_back({sim.key_log()[i].id, sim.key_log()[i].parameter});
    for (const auto& [name, value] : sim.named_variables()) {
      const auto before = named_before.find(name);
      if (before == named_before.end() || before->second != value) reply.named.push_back({name, value});
    }
    if (sync.want_states) {
      for (const auto& g : panel_->gauges()) {
        const std::span<const ElementState> states = g->module().states();
        reply.states.emplace_back(states.begin(), states.end());
        reply.bindings.push_back({g->name(), g->module().bound_variables(), g->module().mouse_areas()});
      }
    }
    return reply;
  }

  // The records as `info` prints them, from a panel of their own.
  InfoText info_text(const Info& info) {
    if (panel_) throw std::runtime_error("Info after a Load");
    Trace trace;
    Panel panel(trace);
    PanelGauge& gauge = panel.add_gauge("gauge", info.path);
    panel.start();
    InfoText reply{describe_gauge(gauge.module())};
    panel.stop();
    return reply;
  }

  void send(const Message& message) { write_frame(out_, message); }

  std::FILE* in_;
  std::FILE* out_;
  Trace trace_;
  std::unique_ptr<Panel> panel_;
  std::map<std::string, std::uint16_t> index_;
  bool collecting_ = false;
  RowWriter rows_;                   // the trace rows of the request under way
  std::uint32_t update_in_run_ = 0;  // of the Sync's run of updates, the one under way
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
  const char* module = "a module";
  if (ServiceHandler* handler = current_service_handler()) module = handler->calling_module();
  std::snprintf(
      line, sizeof line, "%s: faulted inside the runner: %s (exception 0x%08lX at 0x%08lX)", module,
      exception_name(code), static_cast<unsigned long>(code),
      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(exception->ExceptionRecord->ExceptionAddress)));
  write_frame(fault_stream, Fault{line, 1});
  std::fflush(fault_stream);
  TerminateProcess(GetCurrentProcess(), 1);
  return EXCEPTION_EXECUTE_HANDLER;
}

#endif

}  // namespace

int serve(std::FILE* in, std::FILE* out) {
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
