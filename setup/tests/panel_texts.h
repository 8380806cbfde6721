// What the helper's tests share: the pack's own pop-up window, a short stand-in for it that
// keeps the tables readable, and the fixture panels.
#pragma once

#include <string>

#include "panel_edit.h"

namespace pack_setup {

PopupWindow pack_popup();                            // from the pack's panel.cfg fragment, as the helper builds it in
PopupWindow short_popup();                           // "Pop": size_mm=10,10 / ident=77 / gauge00=a!a, 0, 0
std::string panel_fixture(const std::string& name);  // bytes of tests/panels/NAME
std::string panel_fixture_path(const std::string& name);

}  // namespace pack_setup
