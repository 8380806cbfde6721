// The scenario compiler: any text gives a plan or a PlanError, and every plan it compiles is
// one the plan reader accepts as it stands (what compile writes, run must take).
#include <cstdint>
#include <sstream>
#include <string>

#include "core/plan.h"
#include "scenario/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace panelsim;
  Scenario scenario;
  try {
    scenario = parse_scenario(std::string(reinterpret_cast<const char*>(data), size), "fuzz.yaml");
  } catch (const PlanError&) {
    return 0;
  }
  std::istringstream written(write_plan(scenario.plan));
  read_plan(written, "compiled.plan");  // a PlanError here is a finding
  return 0;
}
