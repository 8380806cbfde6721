// Whether a module file is whole, before the system loader maps it: a shared object cut short
// (still being written, or copied half) would be mapped past its end, and the first touch of
// the missing pages kills the process with SIGBUS instead of giving an error.
#pragma once

#include <string>

namespace panelsim {

// "" when every header, segment and section the file's headers describe lies within the file
// (or the file is no ELF object of this build's class, which the loader itself refuses);
// otherwise the fault, as "cut short: ...".
std::string module_file_fault(const std::string& path);

}  // namespace panelsim
