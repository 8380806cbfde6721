// The runner protocol: how the native panelsim and the 32-bit runner (panelsim.exe runner,
// under Wine) talk over the runner's stdin and stdout.
//
// Every message is one frame: a 32-bit little-endian length, then that many bytes: a one-byte
// message kind and its fields. Integers are little-endian, reals IEEE doubles, strings a
// 32-bit length and their bytes. The runner speaks first (Hello, with the protocol version);
// then the native side sends one request at a time and waits for its reply:
//
//   Load {path, gauge}       -> Loaded {the gauge's number, description and bitmaps} or Fault
//   Sync {changes, calls}    -> Synced {reports of the calls, panel variables, click results,
//                                       states and bindings when asked for} or Fault
//   Info {path}              -> InfoText {the records as `info` prints them} or Fault
//   Quit                     -> Bye, and the runner ends
//
// A Sync carries what changed on the native side since the last one (host and panel
// variables), then calls of the module interface (module_interface.h) on the runner's gauges,
// carried out in order: one call, or every call of a run of panel updates the native side held
// back. Each report (a trace observation or a key event) names the call it came from.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/element_view.h"
#include "core/module_interface.h"
#include "records.h"

namespace panelsim::runner {

inline constexpr std::uint32_t Magic = 0x4E525350;  // "PSRN"
inline constexpr std::uint16_t Version = 6;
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
  Failures = 7,  // set_failures
  Unload = 8,    // the gauge is gone from the native side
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

// What a call reported, in order: a trace observation, or a key event the gauge sent (which
// the runner has carried out on its copy of the variables, as the native side must too).
struct RowReport {
  std::int32_t element = -1;
  std::string event, value, detail;
};
struct KeyReport {
  std::uint32_t id = 0;
  std::uint32_t parameter = 0;
};
struct Report {
  std::uint32_t call = 0;  // index in the Sync's calls
  std::variant<RowReport, KeyReport> what;
};

struct GaugeState {
  std::uint32_t gauge = 0;
  std::vector<ElementState> states;
  GaugeBindings bindings;  // module_interface.h; its gauge name is left empty
};

struct Synced {
  static constexpr Kind kind = Kind::Synced;
  static constexpr const char* name = "Synced";
  std::vector<Report> reports;
  std::vector<NamedChange> named;     // panel variables as the gauges left them, when changed
  std::vector<std::uint8_t> pressed;  // one per Press call: 1 when it hit a mouse area
  std::vector<GaugeState> states;     // every gauge's, when asked for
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
using Message = std::variant<Hello, Loaded, Synced, InfoText, Fault, Bye, Load, Sync, Info, Quit>;

// Reports put straight into their wire form as they come (the runner makes hundreds of
// thousands in a flight), for a Synced sent with encode(message, reports).
class ReportWriter {
 public:
  void row(std::uint32_t call, std::int32_t element, std::string_view event, std::string_view value,
           std::string_view detail);
  void key(std::uint32_t call, std::uint32_t id, std::uint32_t parameter);
  std::uint32_t count() const { return count_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  void clear();

 private:
  void put(const void* data, std::size_t size);
  std::vector<std::uint8_t> bytes_;
  std::uint32_t count_ = 0;
};

// The frame's bytes, length first.
std::vector<std::uint8_t> encode(const Message& message);
// The frame of `message` with the reports of `reports` after its own: the bytes encode() makes
// of the message holding them all.
std::vector<std::uint8_t> encode(const Synced& message, const ReportWriter& reports);
// The message in a frame's body (the bytes after the length); ProtocolError when it is not one.
Message decode(const std::uint8_t* body, std::size_t size);
// The body length announced by the first 4 bytes of a frame; ProtocolError past MaxFrame.
std::uint32_t frame_length(const std::uint8_t header[4]);

const char* kind_name(const Message& message);

}  // namespace panelsim::runner
