#include "simulator.h"

#include <cmath>
#include <limits>

namespace panelsim {
namespace {

// Truncates toward zero into 32 bits; out of range or not a number gives 0.
std::int32_t whole(double value) {
  if (!(value > -2147483649.0 && value < 4294967296.0)) return 0;
  const double t = std::trunc(value);
  if (t > std::numeric_limits<std::int32_t>::max()) return static_cast<std::int32_t>(static_cast<std::uint32_t>(t));
  return static_cast<std::int32_t>(t);
}

}  // namespace

double Simulator::variable(std::uint32_t token) const {
  auto it = variables_.find(token);
  return it != variables_.end() ? it->second : 0.0;
}

void Simulator::set_variable(std::uint32_t token, double value) { variables_[token] = value; }

std::int32_t* Simulator::named_storage(const std::string& name) { return &named_[name]; }

std::int32_t* Simulator::find_named(const std::string& name) {
  auto it = named_.find(name);
  return it != named_.end() ? &it->second : nullptr;
}

gauge::VariableValue Simulator::value_of(std::uint32_t token) const {
  gauge::VariableValue v{};
  if (is_integer_token(token)) {
    v.words[0] = static_cast<std::uint32_t>(whole(variable(token)));
    v.words[1] = 0;
  } else {
    v.real = variable(token);
  }
  return v;
}

void Simulator::key_event(std::uint32_t id, std::uint32_t parameter) {
  key_log_.push_back({id, parameter});
  if (key_log_.size() > KeyLogLimit) key_log_.pop_front();
  ++keys_received_;
  const gauge::KeyEventName* known = gauge::find_key_event(id);
  if (known != nullptr && known->sets_token != 0) set_variable(known->sets_token, parameter);
}

}  // namespace panelsim
