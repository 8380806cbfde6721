// Whether a module file is whole, before a loader maps it: a shared object cut short (still
// being written, or copied half) is mapped past its end, and the first touch of the missing
// pages kills the process with SIGBUS; a Windows library cut short loads with zeros for code.
#pragma once

#include <string>

namespace panelsim {

// "" when every header, segment and section that the file's headers describe lies within the
// file (a shared object of this build's class, or a Windows library), or when the file is
// neither, which the loader itself refuses; otherwise the fault, as "cut short: ...".
std::string module_file_fault(const std::string& path);

}  // namespace panelsim
