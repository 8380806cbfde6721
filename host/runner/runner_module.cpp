/*
 * Turns calls on a gauge into Call records that carry the number the runner gave it at load, and
 * hands them to the session. Calls that take a host are passed on together with it, release and
 * failures are queued, and variable changes are offered to be held. The getters for states and
 * bindings answer from a local copy: current_ tells whether it still holds, and when it does not,
 * they have the session deliver, whose reply comes back through take().
 */
#include "runner/runner_module.h"

#include "core/module_error.h"
#include "runner/runner_session.h"

namespace panelsim::runner {
namespace {

Call call_on(std::uint32_t gauge, Action action) {
  Call c;
  c.gauge = gauge;
  c.action = action;
  return c;
}

}  // namespace

RunnerModule::RunnerModule(std::shared_ptr<RunnerSession> session, const std::string& path, const std::string& gauge)
    : session_(std::move(session)) {
  // The session gets this object before the body has filled it; session_ is already set and the
  // other members hold their defaults.
  Loaded loaded = session_->load(path, gauge, *this);
  number_ = loaded.gauge;
  description_ = std::move(loaded.description);
  // Known here by the file as given; two gauges share a module as the runner's loader decides.
  description_.path = path;
  description_.module_key = "runner " + description_.module_key;
  for (BitmapResource& b : loaded.bitmaps) bitmaps_[b.id] = std::move(b.data);
  const std::size_t count = description_.elements.size();
  for (const ElementDescription& e : description_.elements) {
    // A negative parent passes; with 3 elements, 0 to 2 pass and 3 is refused.
    if (e.parent >= 0 && static_cast<std::size_t>(e.parent) >= count) {
      // The destructor does not run when the constructor throws, so the gauge is given up here.
      session_->forget(number_);
      throw ModuleError(path, "the runner describes an element whose parent " + std::to_string(e.parent) +
                                  " is not one of the gauge's " + std::to_string(count) + " elements");
    }
  }
  states_.resize(count);
  for (std::size_t i = 0; i < count; ++i) states_[i].draw_flags = description_.elements[i].draw_flags;
}

RunnerModule::~RunnerModule() { session_->forget(number_); }

std::span<const std::uint8_t> RunnerModule::bitmap(std::int32_t id) const {
  const auto found = bitmaps_.find(id);
  if (found == bitmaps_.end()) return {};
  // The span views the map's own bytes, which stay put after construction, so it lasts as long as
  // this module.
  return {found->second.data(), found->second.size()};
}

void RunnerModule::start(ModuleHost& host) { session_->call(host, call_on(number_, Action::Start)); }
void RunnerModule::update(ModuleHost& host) { session_->call(host, call_on(number_, Action::Update)); }
void RunnerModule::stop(ModuleHost& host) { session_->call(host, call_on(number_, Action::Stop)); }
void RunnerModule::repeat(ModuleHost& host) { session_->call(host, call_on(number_, Action::Repeat)); }

bool RunnerModule::press(ModuleHost& host, int x, int y) {
  Call c = call_on(number_, Action::Press);
  c.x = x;
  c.y = y;
  return session_->press(host, std::move(c));
}

void RunnerModule::release() { session_->queue(call_on(number_, Action::Release)); }

void RunnerModule::set_failures(const std::set<std::uint32_t>& active) {
  Call c = call_on(number_, Action::Failures);
  c.failures.assign(active.begin(), active.end());
  session_->queue(std::move(c));
  current_ = false;
}

void RunnerModule::deliver() { session_->deliver(); }

bool RunnerModule::hold_variable(std::uint32_t token, double value) {
  Call c = call_on(number_, Action::Set);
  c.variable = {token, value};
  return session_->hold_change(std::move(c));
}

bool RunnerModule::hold_named(const std::string& name, std::int32_t value) {
  Call c = call_on(number_, Action::SetNamed);
  c.named = {name, value};
  return session_->hold_change(std::move(c));
}

void RunnerModule::fetch() const {
  if (!current_) session_->deliver(true);
}

// The span views states_, which the next take() replaces, so ask again after a reply; the two
// getters below return copies.
std::span<const ElementState> RunnerModule::states() const {
  fetch();
  return states_;
}

std::vector<BoundVariableInfo> RunnerModule::bound_variables() const {
  fetch();
  return bindings_.bound;
}

std::vector<MouseAreaInfo> RunnerModule::mouse_areas() const {
  fetch();
  return bindings_.areas;
}

void RunnerModule::take(GaugeState state) {
  // Checked before anything is moved, so a refused reply leaves the old copy as it was.
  if (state.states.size() != states_.size()) {
    throw ModuleError(description_.path, "the runner's reply holds states of " + std::to_string(state.states.size()) +
                                             " elements, not " + std::to_string(states_.size()));
  }
  states_ = std::move(state.states);
  bindings_ = std::move(state.bindings);
  current_ = true;
}

}  // namespace panelsim::runner
