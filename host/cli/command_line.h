// What the native commands read from their command line: module searches, VAR=VALUE settings
// and picture names.
#pragma once

#include <string>
#include <vector>

#include "core/module_search.h"
#include "core/plan.h"

namespace panelsim {

// --module NAME=PATH pairs, then the --module-dir folders, then `default_dir`.
ModuleSearch search_from(const std::vector<std::string>& modules, const std::vector<std::string>& dirs,
                         const std::string& default_dir);

// VAR=VALUE: VAR a token number, a host variable's name or a panel variable's name. Throws
// CLI::ValidationError saying what is wrong.
void add_setting(Plan& plan, const std::string& setting);

// A picture's file name must say PNG, the only format written.
bool names_png(const std::string& path);

// The system's reason for the last failed file operation.
std::string system_reason();

}  // namespace panelsim
