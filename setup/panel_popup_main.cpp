// panel_popup: the pack's pop-up window into or out of an aircraft's panel.cfg (see panel_popup.h).
#include <cstdio>
#include <exception>

#include "pack_fragment.h"
#include "panel_popup.h"

int main(int argc, char** argv) {
  std::string out;
  int status = pack_setup::Refused;
  try {
    const pack_setup::PopupWindow popup = pack_setup::popup_window_from(pack_setup::pack_fragment);
    status = pack_setup::run_panel_popup(std::vector<std::string>(argv + 1, argv + argc), popup, out);
  } catch (const std::exception& e) {
    out += std::string("panel_popup: ") + e.what() + "\n";
  }
  std::fputs(out.c_str(), stdout);
  return status;
}
