// What panelsim changes in a Wine prefix of its own, as a registry file for `wine reg import`
// (quiet_prefix.reg, built in): what Wine starts or reads at every boot that no runner uses.
#pragma once

namespace panelsim::runner {
extern const char* const QuietPrefix;
// The file's SHA-256 (as sha256sum prints it), so that a prefix quieted with another version
// of it is quieted again.
extern const char* const QuietPrefixDigest;
}  // namespace panelsim::runner
