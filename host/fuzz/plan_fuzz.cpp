// The plan reader: any bytes give a plan or a PlanError, and a plan it reads writes out as a
// plan it reads back the same.
#include <cstdint>
#include <sstream>
#include <string>

#include "core/plan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace panelsim;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  Plan plan;
  try {
    plan = read_plan(in, "fuzz.plan");
  } catch (const PlanError&) {
    return 0;
  }
  const std::string text = write_plan(plan);
  std::istringstream again(text);
  if (write_plan(read_plan(again, "written.plan")) != text) __builtin_trap();
  return 0;
}
