/*
 * Supplies tests with pop-up windows and with fixture bytes read from under PANELS_DIR; an
 * unreadable fixture throws with its path, so it can't pass for an empty panel.
 */
#include "panel_texts.h"

#include <stdexcept>

#include "held_file.h"
#include "pack_fragment.h"

namespace pack_setup {

PopupWindow pack_popup() { return popup_window_from(pack_fragment); }

PopupWindow short_popup() { return PopupWindow{"Pop", {"size_mm=10,10", "ident=77", "gauge00=a!a, 0, 0"}}; }

std::string panel_fixture_path(const std::string& name) { return std::string(PANELS_DIR) + "/" + name; }

std::string panel_fixture(const std::string& name) {
  const auto bytes = read_whole_file(panel_fixture_path(name));
  if (!bytes) throw std::runtime_error("cannot read the fixture " + panel_fixture_path(name));
  return *bytes;
}

}  // namespace pack_setup
