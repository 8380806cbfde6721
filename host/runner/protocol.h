// The runner protocol: how the native panelsim and the 32-bit runner (panelsim.exe runner,
// under Wine) talk over the runner's stdin and stdout.
//
// Every message is one frame: a 32-bit little-endian length, then that many bytes: a one-byte
// message kind and its fields. Integers are little-endian, reals IEEE doubles, strings a
// 32-bit length and their bytes. The runner speaks first (Hello, with the protocol version);
// then the native side sends one request at a time and waits for its reply:
//
//   Load {name, path}        -> Loaded {gauge description and bitmaps} or Fault
//   Sync {changes, action}   -> Synced {trace rows, key events, panel variables, states and
//                                       bindings when asked for} or Fault
//   Info {path}              -> InfoText {the records as `info` prints them} or Fault
//   Quit                     -> Bye, and the runner ends
//
// A Sync carries what changed on the native side since the last one (host and panel variables,
// failures) and one action (start, update, press, release, stop or none), so one panel update
// is one round trip for every gauge the runner holds; a run of updates with nothing changed
// here between them (a plan's `update N`) is one round trip too.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "element_view.h"
#include "module_interface.h"
#include "records.h"

namespace panelsim::runner {

inline constexpr std::uint32_t Magic = 0x4E525350;  // "PSRN"
inline constexpr std::uint16_t Version = 3;
// Far above any message this host makes (the largest is a gauge's bitmaps): a bigger length
// is a garbled stream, not a message.
inline constexpr std::uint32_t MaxFrame = 64u << 20;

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
  std::string name;  // the gauge's name on the panel
  std::string path;  // the module file
};

struct Loaded {
  std::string gauge_name;  // the name in the module's gauge header
  std::vector<ElementDescription> elements;
  std::vector<BitmapResource> bitmaps;
};

enum class Action : std::uint8_t { None = 0, Start = 1, Update = 2, Press = 3, Release = 4, Stop = 5 };

struct VariableChange {
  std::uint32_t token = 0;
  double value = 0;
};
struct NamedChange {
  std::string name;
  std::int32_t value = 0;
};
struct FailureChange {
  std::uint32_t code = 0;
  bool active = false;
};

struct Sync {
  std::vector<VariableChange> variables;
  std::vector<NamedChange> named;
  std::vector<FailureChange> failures;
  Action action = Action::None;
  std::uint32_t updates = 1;  // Update only: how many, one after the other
  std::string press_gauge;    // Press only
  std::int32_t press_x = 0, press_y = 0;
  bool want_states = false;
};

// A trace row of one of the runner's gauges; the native side adds the update and gauge name.
struct RowEntry {
  std::uint32_t update = 0;  // of a run of updates, the one it is from (0: the first)
  std::uint16_t gauge = 0;   // index in load order
  std::int32_t element = -1;
  std::string event, value, detail;
};

struct KeyEntry {
  std::uint32_t id = 0;
  std::uint32_t parameter = 0;
};

struct Synced {
  std::vector<RowEntry> rows;
  std::vector<KeyEntry> keys;
  std::vector<NamedChange> named;                 // panel variables as the gauges left them, when changed
  std::vector<std::vector<ElementState>> states;  // per gauge, when asked for
  std::vector<GaugeBindings> bindings;            // per gauge, with the states (module_interface.h)
};

struct Info {
  std::string path;
};
struct InfoText {
  std::string text;
};

// The runner could not do what was asked: one line `file: fault`, and the exit status the
// native panelsim ends with.
struct Fault {
  std::string line;
  std::uint8_t status = 1;
};

struct Quit {};
struct Bye {};

using Message = std::variant<Hello, Loaded, Synced, InfoText, Fault, Bye, Load, Sync, Info, Quit>;

// Trace rows put straight into their wire form as they come (the runner makes hundreds of
// thousands in a flight), for a Synced sent with encode(message, rows).
class RowWriter {
 public:
  void add(std::uint32_t update, std::uint16_t gauge, std::int32_t element, std::string_view event,
           std::string_view value, std::string_view detail);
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
// The frame of `message` with the rows of `rows` after its own: the bytes encode() makes of the
// message holding them all.
std::vector<std::uint8_t> encode(const Synced& message, const RowWriter& rows);
// The message in a frame's body (the bytes after the length); ProtocolError when it is not one.
Message decode(const std::uint8_t* body, std::size_t size);
// The body length announced by the first 4 bytes of a frame; ProtocolError past MaxFrame.
std::uint32_t frame_length(const std::uint8_t header[4]);

const char* kind_name(const Message& message);

}  // namespace panelsim::runner
