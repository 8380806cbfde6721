// What panelsim changes in a Wine prefix of its own, as a registry file for `wine reg import`
// (quiet_prefix.reg, built in): what Wine starts at every boot that no runner uses.
#pragma once

namespace panelsim::runner {
extern const char* const QuietPrefix;
}
