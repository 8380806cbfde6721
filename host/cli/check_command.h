// panelsim check: a panel.cfg looked over before flying, one finding per line (panel_check.h),
// then a summary line. Exit status 0 when clean, 1 when something was found, ExitBadScenario
// for a file the simulator cannot read either.
#pragma once

#include <string>
#include <vector>

namespace panelsim {

int check_command(const std::string& config, const std::vector<std::string>& gauge_dirs, const std::string& runner);

}  // namespace panelsim
