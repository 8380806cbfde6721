// `panelsim info`: a gauge's records as the host sees them once it is installed.
#pragma once

#include <string>

#include "gauge_instance.h"

namespace panelsim {

std::string describe_gauge(const GaugeInstance& gauge);

}  // namespace panelsim
