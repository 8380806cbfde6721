/*
 * Holds a plan against the facts of its gauges and reports what cannot work. A Checker gathers
 * what the gauges read and the failure codes they list, then is visited with a step: it returns
 * nothing when the step fits, or the words of the complaint. check_plan tests the panel's size
 * first and throws at the first complaint, while step_problem hands the complaint back.
 */
#include "core/plan_check.h"

#include <algorithm>

#include "core/excerpt.h"
#include "core/variable_names.h"

namespace panelsim {
namespace {

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text.empty() ? "none" : text;
}

class Checker {
 public:
  explicit Checker(const std::vector<GaugeFacts>& gauges) : gauges_(gauges) {
    for (const GaugeFacts& g : gauges) {
      for (const VariableRead& r : g.reads) {
        const std::string text = describe_read(r);
        // A variable that two gauges read is listed once, in the order first met, since error
        // texts show the whole list.
        if (std::find(read_.begin(), read_.end(), text) == read_.end()) read_.push_back(text);
      }
      codes_.insert(g.failure_codes.begin(), g.failure_codes.end());
    }
  }

  void gauges_inside_the_panel(const Plan& plan) const {
    if (plan.width <= 0 || plan.height <= 0) return;
    for (const GaugeFacts& g : gauges_) {
      // Edges may touch: on a panel 640 wide, a gauge 100 wide fits at x 540 (640 <= 640) but not
      // at 541.
      if (g.x >= 0 && g.y >= 0 && g.x + g.width <= plan.width && g.y + g.height <= plan.height) continue;
      std::string origin = "plan";
      for (const PlanGauge& p : plan.gauges) {
        if (p.name == g.name && !p.origin.empty()) origin = p.origin;
      }
      throw PlanError(origin + ": gauge " + g.name + " (" + size(g.width, g.height) + " at " + std::to_string(g.x) +
                      "," + std::to_string(g.y) + ") lies outside the panel's size " + size(plan.width, plan.height));
    }
  }

  using Problem = std::optional<std::string>;
  Problem operator()(const SetStep& s) const {
    if (reads_token(s.token)) return std::nullopt;
    return "no gauge reads " + describe_token(s.token) + "; they read " + joined(read_);
  }
  Problem operator()(const NamedStep& s) const {
    if (reads_name(s.name)) return std::nullopt;
    std::string hint;
    const std::string near = nearest_variable_name(s.name);
    // The near name is offered only when a gauge reads it, as a panel variable or as a host
    // variable, so the hint never leads to another name that no gauge reads.
    if (!near.empty() &&
        (reads_name(near) || (host_variable_named(near) != nullptr && reads_token(host_variable_named(near)->token)))) {
      hint = " (did you mean " + near + "?)";
    }
    return "no gauge reads a variable named " + excerpt(s.name) + hint + "; they read " + joined(read_);
  }
  Problem operator()(const FailStep& s) const {
    if (codes_.count(s.code) != 0) return std::nullopt;
    std::vector<std::string> codes;
    for (std::uint32_t c : codes_) codes.push_back(std::to_string(c));
    return "no element lists failure code " + std::to_string(s.code) + "; the gauges' elements list " + joined(codes);
  }
  Problem operator()(const PressStep& p) const {
    for (const GaugeFacts& g : gauges_) {
      if (g.name != p.gauge) continue;
      // The far edge is outside: a gauge 100 wide takes x from 0 to 99, hence the width - 1 in the
      // message.
      if (p.x >= 0 && p.y >= 0 && p.x < g.width && p.y < g.height) return std::nullopt;
      return "a click at " + std::to_string(p.x) + "," + std::to_string(p.y) + " lies outside gauge " + g.name +
             "'s picture (0,0 to " + std::to_string(g.width - 1) + "," + std::to_string(g.height - 1) + ")";
    }
    // A gauge without facts here gives no size to test against, so its press passes.
    return std::nullopt;
  }
  // Takes the steps that have no overload above, which win over a template on an equal match. A
  // new kind of step therefore passes unchecked until it gets its own overload.
  template <typename Step>
  Problem operator()(const Step&) const {
    return std::nullopt;
  }

 private:
  static std::string size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

  bool reads_token(std::uint32_t token) const {
    return std::any_of(gauges_.begin(), gauges_.end(), [&](const GaugeFacts& g) {
      return std::any_of(g.reads.begin(), g.reads.end(), [&](const VariableRead& r) { return r.token == token; });
    });
  }
  bool reads_name(const std::string& name) const {
    return std::any_of(gauges_.begin(), gauges_.end(), [&](const GaugeFacts& g) {
      return std::any_of(g.reads.begin(), g.reads.end(),
                         [&](const VariableRead& r) { return r.token == 0 && r.name == name; });
    });
  }

  // Held by reference, so the facts must outlive the checker.
  const std::vector<GaugeFacts>& gauges_;
  std::vector<std::string> read_;
  std::set<std::uint32_t> codes_;
};

}  // namespace

void check_plan(const Plan& plan, const std::vector<GaugeFacts>& gauges) {
  const Checker checker(gauges);
  checker.gauges_inside_the_panel(plan);
  PlanStep step;
  std::string origin;
  // The check reads a stream of its own, so the steps a run opens later still begin at the first.
  auto steps = plan.open_steps();
  for (std::size_t i = 0; steps->next(step, origin); ++i) {
    if (const auto problem = std::visit(checker, step)) throw PlanError(step_origin(origin, i) + ": " + *problem);
  }
}

std::optional<std::string> step_problem(const PlanStep& step, const std::vector<GaugeFacts>& gauges) {
  return std::visit(Checker(gauges), step);
}

}  // namespace panelsim
