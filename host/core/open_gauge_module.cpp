// Which implementation runs a module in this build of the host.
#include "in_process_module.h"
#include "module_interface.h"

namespace panelsim {

std::unique_ptr<GaugeModule> open_gauge_module(const std::string& path) {
  return std::make_unique<InProcessModule>(path);
}

}  // namespace panelsim
