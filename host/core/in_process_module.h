// The in-process twin: a gauge module loaded by the system loader into this process, checked,
// and driven through the service table. It is that table's handler while any of its routines
// runs, so any number of modules, on any number of panels, live side by side.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/host_table.h"
#include "core/module_check.h"
#include "core/module_interface.h"
#include "core/module_library.h"
#include "core/needle_motion.h"
#include "core/trace.h"

namespace panelsim {

struct RoutineFault;

// What a static image's host_image points to. A gauge passes the address 4 bytes in to
// InstallMouseRects, so the first word stands alone.
struct HostImage {
  std::int32_t bitmap_id = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t reserved[5] = {};
};

class InProcessModule final : public GaugeModule, private ServiceHandler {
 public:
  // Loads and checks the module, and runs its gauge named `gauge`: the header of that name in
  // its Linkage, or the first when none has it (description().name tells which); throws
  // ModuleError.
  explicit InProcessModule(const std::string& path, const std::string& gauge = {});
  ~InProcessModule() override;

  const GaugeDescription& description() const override { return description_; }
  std::span<const std::uint8_t> bitmap(std::int32_t id) const override { return module_->bitmap(id); }
  void start(ModuleHost& host) override;
  void update(ModuleHost& host) override;
  void stop(ModuleHost& host) override;
  bool press(ModuleHost& host, int x, int y) override;
  void repeat(ModuleHost& host) override;
  void release() override { held_.reset(); }
  void set_failures(const std::set<std::uint32_t>& active) override;
  std::span<const ElementState> states() const override {
    if (!records_read_) read_states();
    return states_;
  }
  std::vector<BoundVariableInfo> bound_variables() const override;
  std::vector<MouseAreaInfo> mouse_areas() const override;

 private:
  // A variable record's token as last looked up: the simulator's storage for it.
  struct SourceSlot {
    std::uint32_t token = 0;  // 0: none looked up
    const Simulator::Slot* slot = nullptr;
  };
  struct Runtime {
    ElementRecord<gauge::ElementHeader> record;  // the element's record as its kind, found once
    NeedleScale scale;                           // needles
    bool has_reading = false;                    // needles: turned to a reading at least once
    std::vector<char> text;                      // strings: max_chars + 1 bytes, then a guard
    HostImage image;                             // static images
    bool frozen = false;                         // an active failure stops its updates (ReactionFreeze)
    SourceSlot sources[3];                       // of the record's variables, in record order
    NumberText traced[2];                        // the value (y) or text result, and the direction or x value
  };
  struct CheckedVariable {
    const gauge::ModuleVariable* record = nullptr;
    SourceSlot source;
  };
  // One of the gauge's routines, for a fault's message: BEFORE, then NUMBER when not -1, then
  // AFTER ("update", "element #3 value", "mouse area 2 click").
  struct RoutineName {
    const char* before = "";
    int number = -1;
    const char* after = "";
    std::string text() const;
  };
  struct BoundVariable {
    const gauge::ModuleVariable* record = nullptr;
    BoundVariableInfo info;
  };
  struct MouseList {
    gauge::MouseRect* entries = nullptr;
    bool registered = false;
    int count = 0;  // entries before the end entry, when last checked
  };
  struct Held {
    gauge::MouseRect* entry;
    int number;  // entry number in its list, from 1
  };
  class Reporting;

  gauge::GaugeHeader& header() const { return *layout_.header; }
  gauge::ElementHeader* root() const { return layout_.elements.front().element; }
  gauge::ElementHeader& element(int index) const { return *layout_.elements[static_cast<std::size_t>(index)].element; }
  int element_count() const { return static_cast<int>(layout_.elements.size()); }

  // Runs `steps`, which call the gauge's routines, with this module as the table's handler
  // and the processor's faults caught: one guard for the whole operation. A fault the gauge
  // caused throws ModuleError once it returns. Nothing once a routine has faulted.
  template <typename Steps>
  void call_into(Steps steps);
  // Within call_into: `name` is the routine about to run; false when the gauge has faulted.
  bool enter(RoutineName name);
  // Within call_into: runs one of an element's routines (its "value", "x value", "y value"
  // or "text"), named as it runs, while the gauge's update routine is in UpdateElements.
  template <typename Call>
  auto run(int element, const char* routine, Call call);
  void faulted(const RoutineFault& raised);
  void fault(const std::string& what);
  std::string running_routine() const;  // "update", "element #3 text", ...
  bool is_root(gauge::ElementHeader* root, const char* service);
  bool is_header(gauge::GaugeHeader* header, const char* service);
  // The record's lookup, once it is known to be in the module's writable data; null (and a
  // fault) when it is not.
  SourceSlot* checked_variable(gauge::ModuleVariable* variable, const char* service);
  MouseList* find_list(const gauge::MouseRect* entries);

  void observe(int element, const char* event, std::string_view value, std::string_view detail = {});
  // Hands the number rows gathered so far to the host: before any other report, and when the
  // gauge's routines have run.
  void report_numbers() {
    if (numbers_size_ != 0) hand_over_numbers();
  }
  void hand_over_numbers();
  void add_number(const NumberRow& row);
  // The simulator's storage for `token`, looked up again only when the token changed.
  const Simulator::Slot& slot_of(std::uint32_t token, SourceSlot& source);
  void refresh(gauge::ModuleVariable& variable, SourceSlot& source);
  // The host an operation reports to; a new simulator forgets every lookup.
  void report_to(ModuleHost* host);
  struct Updating {
    int index;
    Runtime& rt;
    ElementState& state;
    bool tracing;
  };
  void update_record(gauge::StaticImageElement* element, const Updating& u);
  void update_record(gauge::NeedleElement* element, const Updating& u);
  void update_record(gauge::MovingImageElement* element, const Updating& u);
  void update_record(gauge::StringElement* element, const Updating& u);
  void update_record(gauge::IconElement* element, const Updating& u);
  void trace_value(int element, double value, const char* detail, int memo = 0);
  void trace_direction(int element, double degrees);
  void trace_image(int element, std::int32_t image);
  void click(bool repeat);
  // The parts of the states that live in the records, read when the states are next asked
  // for: the gauge changes its records only while one of its routines runs.
  void read_states() const;

  // ServiceHandler.
  std::uint32_t query_gauge(gauge::ElementHeader* root) override;
  void install_elements(gauge::ElementHeader* root, std::uint32_t value) override;
  void initialize_elements(gauge::ElementHeader* root) override;
  void update_elements(gauge::ElementHeader* root) override;
  void generate_elements(gauge::ElementHeader* root, std::uint32_t value) override;
  void plot_elements(gauge::ElementHeader* root) override;
  void kill_elements(gauge::ElementHeader* root) override;
  void install_mouse_rects(gauge::MouseRect* list, gauge::GaugeHeader* header, void* image) override;
  void register_mouse_rects(gauge::MouseRect* list, gauge::GaugeHeader* header) override;
  void unregister_mouse_rects(gauge::MouseRect* list, gauge::GaugeHeader* header) override;
  void send_key_event(std::uint32_t id, std::uint32_t parameter) override;
  void initialize_variable(gauge::ModuleVariable* variable) override;
  void bind_named_variable(gauge::ModuleVariable* variable, const char* name) override;
  void lookup_variable(gauge::ModuleVariable* variable) override;
  const char* calling_module() const override { return module_->path().c_str(); }

  std::unique_ptr<LoadedModule> module_;
  GaugeLayout layout_;
  GaugeDescription description_;
  std::vector<Runtime> runtime_;
  mutable std::vector<ElementState> states_;
  mutable bool records_read_ = false;  // states_ holds what the records held after the last operation
  std::vector<int> with_contents_;     // elements whose record holds state beyond the flags
  std::vector<std::uint8_t> shown_;    // by element: shown after the last update, for the trace
  // The number rows of the operation under way not yet reported, in room for two an element
  // (an update's), made at loading; handed over early when full.
  std::vector<NumberRow> numbers_;
  std::size_t numbers_size_ = 0;
  std::size_t numbers_room_ = 0;
  bool tracing_ = false;  // the host of the operation under way wants the trace
  bool installed_ = false;
  std::vector<MouseList> mouse_lists_;
  std::vector<BoundVariable> bound_variables_;
  // Variable records already found in the module's writable data: a gauge passes the same few
  // at every update, and the module's sections do not move.
  std::vector<CheckedVariable> checked_variables_;
  SourceSlot unremembered_;  // the lookup of a record past those remembered
  std::size_t next_checked_ = 0;
  std::optional<Held> held_;
  bool faulted_ = false;            // a routine raised a processor fault: the host calls none again
  ModuleHost* host_ = nullptr;      // while the gauge's code runs
  Simulator* simulator_ = nullptr;  // the one the lookups were made in
  RoutineName running_;             // within call_into: the routine running
  int running_element_ = -1;        // and the element whose routine runs within it, if any
  const char* running_element_routine_ = "";
  struct PendingFault {
    std::string what;
    std::string routine;  // the routine running when it came
  };
  std::optional<PendingFault> fault_;
};

// Width and height of a bitmap resource, 0 x 0 when unreadable.
std::pair<int, int> bitmap_size(std::span<const std::uint8_t> resource);

}  // namespace panelsim
