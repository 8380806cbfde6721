// A plan checked against the gauges it runs on, once they are started: every variable it sets
// is one a gauge reads, every failure code one an element lists, every press lands in its
// gauge's picture, and every gauge lies inside the panel's size. The variables are checked only
// when every gauge's reads are known (not those of a gauge run out of process). What is wrong is a PlanError
// at the step's origin, with what would be right.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/gauge_facts.h"
#include "core/plan.h"

namespace panelsim {

void check_plan(const Plan& plan, const std::vector<GaugeFacts>& gauges);

// The same check of one step, for a caller that takes steps one at a time (`panelsim live`):
// what is wrong with it, or nothing.
std::optional<std::string> step_problem(const PlanStep& step, const std::vector<GaugeFacts>& gauges);

}  // namespace panelsim
