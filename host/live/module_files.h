// `panelsim live MODULE ...`: every gauge of each module file, side by side in a row, as
// `info` lists them (a module's gauges in its Linkage's order). A gauge is named after its file
// when its module holds one, else after its header; a name taken already gets _2, _3, ...
#pragma once

#include <string>
#include <vector>

#include "core/module_interface.h"
#include "live/module_watcher.h"

namespace panelsim {

inline constexpr int GaugeGap = 8;  // pixels between gauges placed side by side

// Opens each file with `opener` (unset: in this process) to learn its gauges and their sizes.
// Throws ModuleError.
std::vector<LiveGauge> gauges_side_by_side(const std::vector<std::string>& paths, const ModuleOpener& opener);

}  // namespace panelsim
