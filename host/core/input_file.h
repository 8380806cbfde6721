// Reading a file a person gave (a panel.cfg, a scenario, a plan): a regular file only, of at
// most MaxInputFileBytes (limits.h), so a FIFO, a device or a huge or sparse file is refused
// before a byte is read instead of hanging or filling memory.
#pragma once

#include <string>

namespace panelsim {

// The whole file; throws LimitError "PATH: what" for anything else than a regular file within
// the limit (`what` names the kind, "the scenario"), std::runtime_error when it cannot be read.
std::string read_input_file(const std::string& path, const char* what);

}  // namespace panelsim
