// `panelsim info`: a gauge's records as the host sees them once it is installed.
#pragma once

#include <string>

#include "core/module_interface.h"

namespace panelsim {

std::string describe_gauge(const GaugeModule& module);

}  // namespace panelsim
