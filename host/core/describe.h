// `panelsim info`: a gauge's records as the host sees them once it is installed.
#pragma once

#include <string>

#include "core/module_interface.h"

namespace panelsim {

std::string describe_gauge(const GaugeModule& module);

// Every gauge of the module at `path`, each installed in this process on a panel of its own: a
// line naming them when it holds several, then each one as describe_gauge gives it. Throws
// ModuleError.
std::string describe_module(const std::string& path);

}  // namespace panelsim
