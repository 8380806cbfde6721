// The simulator as the gauges see it: host variables by token, panel variables by name, the
// key events it receives, and the little model that acts on them.
//
// Host variables are doubles. Tokens whose value the gauges read as an integer (a frequency
// code, a marker index) are integer-valued: a record holds the integer in its low 32 bits.
// The model carries out the key events that set a variable (a radio swap sets the receiver's
// active frequency code); host_vocabulary.h lists them.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "host_vocabulary.h"
#include "records.h"

namespace panelsim {

using gauge::is_integer_token;

struct KeyEvent {
  std::uint32_t id;
  std::uint32_t parameter;
};

class Simulator {
 public:
  // Where a host variable's value lives, for a reader that looks the token up once and reads
  // it at every update: stable for the simulator's life.
  struct Slot {
    double value = 0;      // 0 until set
    bool integer = false;  // an integer-valued token
    bool set = false;
  };

  double variable(std::uint32_t token) const;  // 0 when never set
  void set_variable(std::uint32_t token, double value);
  const Slot& slot(std::uint32_t token);

  // The storage of a panel variable, created on first use; stable for the simulator's life.
  std::int32_t* named_storage(const std::string& name);
  // Null when no variable of that name has been set.
  std::int32_t* find_named(const std::string& name);
  void set_named(const std::string& name, std::int32_t value) { *named_storage(name) = value; }

  // The record's value as a gauge reads it: a double, or the integer in the low 32 bits.
  gauge::VariableValue value_of(std::uint32_t token) const;
  static gauge::VariableValue value_of(const Slot& slot) {
    gauge::VariableValue v{};
    if (slot.integer) {
      v.words[0] = static_cast<std::uint32_t>(whole(slot.value));
      v.words[1] = 0;
    } else {
      v.real = slot.value;
    }
    return v;
  }
  // Truncated toward zero into 32 bits, as an integer-valued token holds it; out of range or
  // not a number gives 0.
  static std::int32_t whole(double value);

  // Every variable set so far, by token and by name (for a module in another process).
  std::map<std::uint32_t, double> variables() const;
  const std::map<std::string, std::int32_t>& named_variables() const { return named_; }

  // Logs the event and carries it out.
  void key_event(std::uint32_t id, std::uint32_t parameter);
  // The most recent events, at most KeyLogLimit of them (a gauge may send one every update,
  // for ever): the trace keeps the whole story.
  static constexpr std::size_t KeyLogLimit = 65536;
  const std::deque<KeyEvent>& key_log() const { return key_log_; }
  std::uint64_t keys_received() const { return keys_received_; }

 private:
  Slot& slot_for(std::uint32_t token);

  std::map<std::uint32_t, Slot> slots_;  // by token: every variable set or read by slot
  std::map<std::string, std::int32_t> named_;
  std::deque<KeyEvent> key_log_;
  std::uint64_t keys_received_ = 0;
};

}  // namespace panelsim
