// Which implementation runs a module in this build of the host.
#include <fstream>

#include "core/in_process_module.h"
#include "core/module_interface.h"

namespace panelsim {

std::unique_ptr<GaugeModule> open_gauge_module(const std::string& path, const std::string& gauge) {
  return std::make_unique<InProcessModule>(path, gauge);
}

bool runs_out_of_process(const std::string& path) {
#if defined(_WIN32)
  (void)path;
  return false;  // this host is the 32-bit one: every module loads here
#else
  // Whatever its name, a Windows library starts with the MZ of its DOS header.
  std::ifstream in(path, std::ios::binary);
  char mz[2] = {};
  in.read(mz, 2);
  return in && mz[0] == 'M' && mz[1] == 'Z';
#endif
}

}  // namespace panelsim
