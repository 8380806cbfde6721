// The runner protocol: how the native panelsim and the 32-bit runner (panelsim.exe runner,
// under Wine) talk over the runner's stdin and stdout.
//
// Every message is one frame: a 32-bit little-endian length, then that many bytes: a one-byte
// message kind and its fields. Integers are little-endian, reals IEEE doubles, strings a
// 32-bit length and their bytes. The runner speaks first (Hello, with the protocol version);
// then the native side sends one request at a time and waits for its reply:
//
//   Load {path, gauge}       -> Loaded {the gauge's number, description and bitmaps} or Fault
//   Sync {changes, calls}    -> Reports {the reports so far} any number of times, then
//                               Synced {the reports since, panel variables, click results,
//                                       states and bindings when asked for} or Fault
//   Info {path}              -> InfoText {the records as `info` prints them} or Fault
//   Quit                     -> Bye, and the runner ends
//
// A Sync carries what changed on the native side since the last one (host and panel
// variables), then calls of the module interface (module_interface.h) on the runner's gauges,
// carried out in order: one call, or every call of a run of panel updates the native side held
// back. Each report (a trace observation, a key event, the elements' visibility) names the call
// it came from. A long Sync's reports go in parts as they come, so that the native side writes
// the trace of the first calls while the runner carries out the next; every report made
// before a Fault is sent before it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/element_view.h"
#include "core/module_interface.h"
#include "core/trace_numbers.h"
#include "records.h"

namespace panelsim::runner {

inline constexpr std::uint32_t Magic = 0x4E525350;  // "PSRN"
inline constexpr std::uint16_t Version = 9;
// Far above any message this host makes (the largest is a gauge's bitmaps): a bigger length
// is a garbled stream, not a message.
inline constexpr std::uint32_t MaxFrame = 64u << 20;

// The runner's exit status after a module called a host service that is not provided: it has
// said which on stderr; the native side then ends with the host's own status for that.
inline constexpr int TrapStatus = 83;
// What Windows' C run time ends a process with when it aborts (abort(), a failed assertion).
inline constexpr int AbortStatus = 3;

// A message's first byte.
enum class Kind : std::uint8_t {
  Hello = 0x01,
  Loaded = 0x02,
  Synced = 0x03,
  InfoText = 0x04,
  Fault = 0x05,
  Bye = 0x06,
  Reports = 0x07,
  Load = 0x11,
  Sync = 0x12,
  Info = 0x13,
  Quit = 0x14,
};

// A frame that cannot be read: what is wrong with it.
struct ProtocolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Hello {
  static constexpr Kind kind = Kind::Hello;
  static constexpr const char* name = "Hello";
  std::uint32_t magic = Magic;
  std::uint16_t version = Version;
};

// Elements travel as the core describes them (element_view.h): the codec reads and writes each
// kind's description through the one variant of element kinds, so a kind added there and
// missed here fails to compile.
using panelsim::ElementDescription;
using panelsim::ElementState;

struct BitmapResource {
  std::int32_t id = 0;
  std::vector<std::uint8_t> data;  // as Windows stores it: BITMAPINFOHEADER, palette, pixels
};

struct Load {
  static constexpr Kind kind = Kind::Load;
  static constexpr const char* name = "Load";
  std::string path;        // the module file
  std::string gauge = {};  // the name of its gauge to run ("" or one it lacks: its first)
};

struct Loaded {
  static constexpr Kind kind = Kind::Loaded;
  static constexpr const char* name = "Loaded";
  std::uint32_t gauge = 0;  // the number calls name it by; never used again in this runner
  GaugeDescription description;
  std::vector<BitmapResource> bitmaps;
};

enum class Action : std::uint8_t {
  Start = 1,
  Update = 2,
  Repeat = 3,
  Press = 4,
  Release = 5,
  Stop = 6,
  Failures = 7,   // set_failures
  Unload = 8,     // the gauge is gone from the native side
  Set = 9,        // a host variable set between the calls around it (not a call on the gauge)
  SetNamed = 10,  // a panel variable so
};

struct VariableChange {
  std::uint32_t token = 0;
  double value = 0;
};
struct NamedChange {
  std::string name;
  std::int32_t value = 0;
};

struct Call {
  std::uint32_t gauge = 0;
  Action action = Action::Update;
  std::int32_t x = 0, y = 0;            // Press only
  std::vector<std::uint32_t> failures;  // Failures only: the codes active from now on
  VariableChange variable = {};         // Set only
  NamedChange named = {};               // SetNamed only
};

struct Sync {
  static constexpr Kind kind = Kind::Sync;
  static constexpr const char* name = "Sync";
  std::vector<VariableChange> variables;
  std::vector<NamedChange> named;
  bool tracing = true;  // whether the calls' observations are wanted
  std::vector<Call> calls;
  bool want_states = false;  // of every gauge, after the calls
};

// What a call reported, in order: a trace observation, a key event the gauge sent (which the
// runner has carried out on its copy of the variables, as the native side must too), or the
// visibility of every element after an update. Reports travel packed, one after another, as
// ReportWriter writes them and ReportReader reads them:
//
//   call (u32), kind (u8), then by kind:
//   Row             element (i32), event (u8, its place in ReportEvents), value, detail
//   Key             id (u32), parameter (u32)
//   Visibility      element count n (u32), then n bits, element i in bit i % 8 of byte i / 8
//   SameVisibility  nothing: the gauge's elements are shown as its last Visibility said
//   Number          element (i32), event (u8, a NumberEvent), form (u8, a NumberForm),
//                   detail (u8, its place in ReportDetails), value (f64): a row whose value is
//                   a number, written as text by the native side (trace_numbers.h)
//
// So a visibility that did not change costs a few bytes, no report is a string of an event,
// and the runner formats no number: the native side's one formatter writes them all.
enum class ReportKind : std::uint8_t { Row = 0, Key = 1, Visibility = 2, SameVisibility = 3, Number = 4 };

// The trace's events (trace.h) as a Row names them on the wire: by place in this list.
inline constexpr const char* ReportEvents[] = {"element", "value", "direction", "text", "image",
                                               "visible", "key",   "click",     "miss"};
// The details a Number carries, by place in this list; a row of any other goes as a Row.
inline constexpr const char* ReportDetails[] = {"", "needle", "moving y", "moving x"};

struct ReportList {
  std::uint32_t count = 0;
  std::vector<std::uint8_t> bytes;
  // Decoded in place (DecodeReports::InPlace): the bytes inside the frame, `bytes` left empty.
  std::span<const std::uint8_t> in_frame = {};
  std::span<const std::uint8_t> view() const { return in_frame.data() != nullptr ? in_frame : bytes; }
};

// One report as read, pointing into its list's bytes.
struct ReportView {
  std::uint32_t call = 0;  // index in the Sync's calls
  ReportKind kind = ReportKind::Row;
  std::int32_t element = -1;            // Row
  const char* event = "";               // Row: one of ReportEvents
  std::string_view value, detail;       // Row
  std::uint32_t id = 0, parameter = 0;  // Key
  std::uint32_t elements = 0;           // Visibility
  const std::uint8_t* shown = nullptr;  // Visibility: (elements + 7) / 8 bytes of bits
  NumberRow number;                     // Number: its detail one of ReportDetails, no text memo
  bool shown_at(std::uint32_t element) const { return ((shown[element / 8] >> (element % 8)) & 1) != 0; }
};

// Walks a list's reports in order; ProtocolError for bytes that are not `count` reports.
class ReportReader {
 public:
  explicit ReportReader(const ReportList& list)
      : at_(list.view().data()), left_(list.view().size()), count_(list.count) {}
  // The next report into `report`; false after the last.
  bool next(ReportView& report);

 private:
  const std::uint8_t* take(std::size_t n);
  template <typename T>
  T number() {
    T v;
    std::memcpy(&v, take(sizeof v), sizeof v);
    return v;
  }
  std::string_view text();
  void read_number(NumberRow& row);
  const std::uint8_t* at_;
  std::size_t left_;
  std::uint32_t count_;
};

struct GaugeState {
  std::uint32_t gauge = 0;
  std::vector<ElementState> states;
  GaugeBindings bindings;  // module_interface.h; its gauge name is left empty
};

struct Synced {
  static constexpr Kind kind = Kind::Synced;
  static constexpr const char* name = "Synced";
  ReportList reports;
  std::vector<NamedChange> named;     // panel variables as the gauges left them, when changed
  std::vector<std::uint8_t> pressed;  // one per Press call: 1 when it hit a mouse area
  std::vector<GaugeState> states;     // every gauge's, when asked for
};

// Reports of a Sync under way, ahead of its Synced.
struct Reports {
  static constexpr Kind kind = Kind::Reports;
  static constexpr const char* name = "Reports";
  ReportList reports;
};

struct Info {
  static constexpr Kind kind = Kind::Info;
  static constexpr const char* name = "Info";
  std::string path;
};
struct InfoText {
  static constexpr Kind kind = Kind::InfoText;
  static constexpr const char* name = "InfoText";
  std::string text;
};

// The runner could not do what was asked: one line `file: fault`, and the exit status the
// native panelsim ends with. A module's fault names its file apart too, and the routine that
// faulted when one did (as ModuleError holds them).
struct Fault {
  static constexpr Kind kind = Kind::Fault;
  static constexpr const char* name = "Fault";
  std::string line;
  std::uint8_t status = 1;
  std::string file;     // "": the runner's own fault
  std::string routine;  // "": no routine of the module faulted
};

struct Quit {
  static constexpr Kind kind = Kind::Quit;
  static constexpr const char* name = "Quit";
};
struct Bye {
  static constexpr Kind kind = Kind::Bye;
  static constexpr const char* name = "Bye";
};

// Each message carries its own kind (its first byte on the wire) and name, so the order here
// is free.
using Message = std::variant<Hello, Loaded, Synced, Reports, InfoText, Fault, Bye, Load, Sync, Info, Quit>;

// Reports put straight into their wire form as they come (the runner makes hundreds of
// thousands in a flight), in place in the frame of the Synced that carries them: the buffer is
// kept from one reply to the next.
class ReportWriter {
 public:
  ReportWriter() { clear(); }
  // `event` one of ReportEvents (std::invalid_argument otherwise).
  void row(std::uint32_t call, std::int32_t element, const char* event, std::string_view value,
           std::string_view detail);
  void key(std::uint32_t call, std::uint32_t id, std::uint32_t parameter);
  // `shown` packed as a Visibility carries it.
  void visibility(std::uint32_t call, std::uint32_t elements, std::span<const std::uint8_t> shown);
  void same_visibility(std::uint32_t call);
  // A Number, or a Row of its text when its detail is none of ReportDetails.
  void number(std::uint32_t call, const NumberRow& r);
  std::uint32_t count() const { return count_; }
  // The frame of `message` holding these reports in place of its own (the bytes encode() makes
  // of it so); valid until clear().
  std::span<const std::uint8_t> finish(const Synced& message);
  // The frame of a Reports message holding these reports; valid until clear().
  std::span<const std::uint8_t> finish_part();
  // Bytes of the reports so far.
  std::size_t size() const { return used_ - ReportsAt; }
  void clear();

  // Where the reports start in the frame: after its length, its kind, the report count and
  // the reports' byte count, filled in when it is finished.
  static constexpr std::size_t ReportsAt = 4 + 1 + 4 + 4;

 private:
  std::uint8_t event_of(const char* event);  // its place in ReportEvents
  int detail_of(const char* detail);         // its place in ReportDetails, -1 for none
  // Room for `size` more bytes, at the end of those used.
  std::uint8_t* room(std::size_t size);
  // A report's call and kind, with room for `size` bytes of its fields after them.
  void start(std::uint32_t call, ReportKind kind, std::size_t size);
  std::span<const std::uint8_t> finish_frame(Kind kind);
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
  std::uint32_t count_ = 0;
  struct SeenEvent {
    const char* name;
    std::uint8_t number;
  };
  std::array<SeenEvent, 32> seen_{};
  std::size_t events_seen_ = 0;
  std::array<const char*, std::size(ReportDetails)> details_seen_{};  // the pointer each came as last
};

// The frame's bytes, length first.
std::vector<std::uint8_t> encode(const Message& message);
// A Synced's or Reports' reports, decoded: copied and each read once, so that a garbled one is
// refused here; or left where they lie in the frame, valid as long as its bytes are, to be read
// once by the caller, whose ReportReader refuses a garbled one (a reply of megabytes is then
// neither copied nor read twice).
enum class DecodeReports { Copied, InPlace };
// The message in a frame's body (the bytes after the length); ProtocolError when it is not one.
Message decode(const std::uint8_t* body, std::size_t size, DecodeReports reports = DecodeReports::Copied);
// The body length announced by the first 4 bytes of a frame; ProtocolError past MaxFrame.
std::uint32_t frame_length(const std::uint8_t header[4]);

const char* kind_name(const Message& message);

}  // namespace panelsim::runner
