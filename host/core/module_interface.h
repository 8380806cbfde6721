// The seam between the panel and a gauge module, whatever runs it: the native twin loaded in
// this process (InProcessModule), or a real 32-bit module run by panelsim.exe under Wine behind
// pipes. The panel owns the simulator, the failures, the clock and the trace; a module owns
// everything of its gauge and reports what happened through ModuleHost.
//
// Every call below is one whole host operation on the gauge, so an out-of-process module can
// do each with one round trip: send the variables and failures the call needs, run it, and
// send back the states, observations and key events in the order they happened. Such a module
// may also hold calls back and send many in one round trip, while the host allows it (see
// ModuleHost::may_hold); their reports then come later, each with the update it belongs to.
//
// Any fault of the module (a bad record handed to a service, a text overflow, a crash of the
// runner, a garbled reply) is thrown as ModuleError naming the module's file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/element_view.h"
#include "core/simulator.h"
#include "core/trace_numbers.h"

namespace panelsim {

// One trace observation of a gauge; the panel adds the update number and the gauge's name.
// `event` is one of the trace's events (trace.h), a string literal; the texts are the
// reporter's, valid for the call to observe() only.
struct Observation {
  int element = -1;  // index in drawing order; -1 when not about one element
  const char* event = "";
  std::string_view value;
  std::string_view detail;
  long update = -1;  // the update it belongs to, when reported later; -1: the one under way
};

// What the panel offers a module during a call.
class ModuleHost {
 public:
  virtual ~ModuleHost() = default;
  // The simulator's variables: read by token (value_of) and by name (find_named) when the gauge
  // binds or refreshes a variable. An out-of-process module sends the values its gauge reads
  // (Simulator::variables and named_variables) with each call.
  virtual Simulator& simulator() = 0;
  // False while nobody reads the trace: a module may then skip forming observations.
  virtual bool tracing() const = 0;
  virtual void observe(Observation observation) = 0;
  // Observations whose values are numbers, in the order they came: a module may gather them
  // and report them together, before any other report that came after them. `update` as for
  // Observation.
  virtual void observe_numbers(std::span<const NumberRow> rows, long update) {
    for (const NumberRow& r : rows)
      observe({r.element, event_name(r.event), r.text->of(r.value, r.form), r.detail, update});
  }
  // An element's visibility after an update, the observation {element, "visible", "1" or "0"}:
  // a panel keeps only the changes, and need not form a row for the others.
  virtual void visible(int element, bool shown) { observe({element, "visible", shown ? "1" : "0", {}}); }
  // The same for every element of the gauge at once, in drawing order: non-zero where shown.
  // `update` as for Observation.
  virtual void visibility(std::span<const std::uint8_t> shown, long update) {
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (update < 0) {
        visible(static_cast<int>(i), shown[i] != 0);
      } else {
        observe({static_cast<int>(i), "visible", shown[i] != 0 ? "1" : "0", {}, update});
      }
    }
  }
  // A key event the gauge sent: the panel traces it and the simulator carries it out at once
  // (a swap sets a variable). An out-of-process module reports them in order among its
  // observations and must apply the same effect to the variables its gauge reads during the
  // rest of the call, as the simulator here does (Simulator::key_event).
  // `update` as for Observation.
  virtual void key_event(std::uint32_t id, std::uint32_t parameter, long update = -1) = 0;

  // The panel's update under way (0 before the first).
  virtual long update() const = 0;
  // True while the module may hold its calls back: the host then asks for them (deliver())
  // before it, or anyone else, reads or changes the simulator or the trace, and no other
  // module's call comes between the held ones but those of the same hold_group().
  virtual bool may_hold() const = 0;
};

// A variable the gauge bound itself (not through an element), for `panelsim info`.
struct BoundVariableInfo {
  std::uint32_t token = 0;  // 0 for a named one
  std::string name;         // for BindNamedVariable
  bool found = true;        // a named variable that exists
};

// A mouse area of an installed list, for `panelsim info`.
struct MouseAreaInfo {
  int number = 0;  // entry number in its list, from 1 (the trace's "area N")
  gauge::PixelBox area{};
  std::int32_t cursor = 0;
  std::uint32_t event_mask = 0;
  bool registered = false;
};

// What one gauge of a panel has bound and installed, under its name on the panel.
struct GaugeBindings {
  std::string gauge;
  std::vector<BoundVariableInfo> bound;
  std::vector<MouseAreaInfo> areas;
};

struct GaugeDescription {
  std::string path;        // the module's file, as given
  std::string module_key;  // equal for two gauges that share one loaded copy of a module
  std::string name;        // the GaugeHeader's name
  std::uint32_t version = 0;
  std::uint32_t default_size = 0;
  int width = 0, height = 0;                    // of the root bitmap
  std::vector<ElementDescription> elements;     // drawing order, root first
  std::vector<std::string> module_gauges = {};  // every gauge's name the module holds, in its Linkage's order
};

class GaugeModule {
 public:
  virtual ~GaugeModule() = default;

  // Known once the module is loaded and checked; does not change after.
  virtual const GaugeDescription& description() const = 0;
  // A bitmap resource; empty when the module has none under `id`. Stays valid as long as the
  // module does.
  virtual std::span<const std::uint8_t> bitmap(std::int32_t id) const = 0;

  // install(0), then initialize. Element states are then at rest: needles on their first
  // scale point, texts empty.
  virtual void start(ModuleHost& host) = 0;
  // One update of the gauge: update (the host refreshes each element that no failure freezes
  // and calls its value or text routine, in drawing order, observing "value", "direction",
  // "text" and "image"), then a "visible" observation for every element, then generate(0) and
  // draw. states() are then this update's.
  virtual void update(ModuleHost& host) = 0;
  // kill. The module may be started again.
  virtual void stop(ModuleHost& host) = 0;

  // A press at a gauge pixel: calls the first registered MouseClick area under it with
  // (0, event mask), observing "click" with "area N", and holds it. False when no area is hit
  // (the panel observes the "miss").
  virtual bool press(ModuleHost& host, int x, int y) = 0;
  // While held, a MouseRepeat area is called again, observing "click" with "area N repeat";
  // nothing when no repeat area is held. The panel calls this at the start of each update,
  // before any gauge's update, once the press has lasted its hold delay (panel.h).
  // Unregistering the held area's list ends the hold.
  virtual void repeat(ModuleHost& host) = 0;
  virtual void release() = 0;

  // The failure codes active from now on; an element whose failure list names one with
  // ReactionFreeze is no longer updated, with ReactionBlank it is blanked (states().blanked).
  virtual void set_failures(const std::set<std::uint32_t>& active) = 0;

  // One per element of description().elements, as the last call left them.
  virtual std::span<const ElementState> states() const = 0;

  // What the gauge has bound and installed so far.
  virtual std::vector<BoundVariableInfo> bound_variables() const = 0;
  virtual std::vector<MouseAreaInfo> mouse_areas() const = 0;

  // Modules that hold calls back (see ModuleHost::may_hold) name the group whose calls keep
  // their order among themselves, and deliver() carries out every call the group holds,
  // reporting what happened to each call's host. Null: every call is carried out at once.
  virtual const void* hold_group() const { return nullptr; }
  virtual void deliver() {}
  // While calls are held, a module that holds them may take a change of a variable in among
  // them (true): it is carried out after the calls held before it and before those after, here
  // as well when they are delivered. False: the host sets it at once.
  virtual bool hold_variable(std::uint32_t /*token*/, double /*value*/) { return false; }
  virtual bool hold_named(const std::string& /*name*/, std::int32_t /*value*/) { return false; }
};

// Opens the module at `path` with the implementation that runs it here: the in-process twin
// for a native shared object (and for any module in the 32-bit host), running its gauge named
// `gauge` (the first when the module holds none of that name; see
// GaugeDescription::name). Throws ModuleError.
std::unique_ptr<GaugeModule> open_gauge_module(const std::string& path, const std::string& gauge = {});

// True for a module that must run outside this process: on a native host, a 32-bit Windows
// library (a .gau in any case of the extension, or any file that starts as one).
bool runs_out_of_process(const std::string& path);

// Opens the modules of one panel, each with the implementation that runs it, as
// open_gauge_module does (ModuleError).
using ModuleOpener = std::function<std::unique_ptr<GaugeModule>(const std::string& path, const std::string& gauge)>;
// Makes the opener of one panel: modules run out of process share one runner per panel.
using ModuleOpenerFactory = std::function<ModuleOpener()>;

}  // namespace panelsim
