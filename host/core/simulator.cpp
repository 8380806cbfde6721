/*
 * Keeps the state the gauges see: host variables in slots by token, panel variables by name, and a
 * log of key events. A slot may exist without having been set, and its `set` mark keeps the two
 * apart.
 */
#include "core/simulator.h"

#include <cmath>
#include <limits>

namespace panelsim {
double Simulator::variable(std::uint32_t token) const {
  auto it = slots_.find(token);
  return it != slots_.end() ? it->second.value : 0.0;
}

Simulator::Slot& Simulator::slot_for(std::uint32_t token) {
  auto [it, added] = slots_.try_emplace(token);
  // Decided once, when the slot is made; later writes leave it alone.
  if (added) it->second.integer = is_integer_token(token);
  return it->second;
}

void Simulator::set_variable(std::uint32_t token, double value) {
  Slot& s = slot_for(token);
  s.value = value;
  s.set = true;
}

const Simulator::Slot& Simulator::slot(std::uint32_t token) { return slot_for(token); }

std::map<std::uint32_t, double> Simulator::variables() const {
  std::map<std::uint32_t, double> set;
  for (const auto& [token, s] : slots_) {
    // Slots made only by a read through slot() are left out.
    if (s.set) set.emplace_hint(set.end(), token, s.value);
  }
  return set;
}

// Creates the variable at 0 when it is new, where find_named() gives null.
std::int32_t* Simulator::named_storage(const std::string& name) { return &named_[name]; }

std::int32_t* Simulator::find_named(const std::string& name) {
  auto it = named_.find(name);
  return it != named_.end() ? &it->second : nullptr;
}

gauge::VariableValue Simulator::value_of(std::uint32_t token) const {
  auto it = slots_.find(token);
  if (it != slots_.end()) return value_of(it->second);
  Slot unset;
  unset.integer = is_integer_token(token);
  return value_of(unset);
}

std::int32_t Simulator::whole(double value) {
  // NaN fails both comparisons and gives 0, as do values out of range. Those above the signed
  // maximum keep their 32 bits: 4294967295 becomes -1.
  if (!(value > -2147483649.0 && value < 4294967296.0)) return 0;
  const double t = std::trunc(value);
  if (t > std::numeric_limits<std::int32_t>::max()) return static_cast<std::int32_t>(static_cast<std::uint32_t>(t));
  return static_cast<std::int32_t>(t);
}

void Simulator::key_event(std::uint32_t id, std::uint32_t parameter) {
  key_log_.push_back({id, parameter});
  if (key_log_.size() > KeyLogLimit) key_log_.pop_front();
  // Counts the events dropped from the log too.
  ++keys_received_;
  const gauge::KeyEventName* known = gauge::find_key_event(id);
  if (known != nullptr && known->sets_token != 0) set_variable(known->sets_token, parameter);
}

}  // namespace panelsim
