// Identifiers of the window's controls, as a test or an accessibility tool finds them.
#pragma once

namespace catalogue {

enum ControlId : int {
  IdIntro = 100,
  IdPicture1 = 101,
  IdChkBoeing = 102,
  IdChkAirbus = 103,
  IdChkOtherPanels = 104,
  IdTxtInfo = 105,
  IdCmdSearch = 106,
  IdLabel1 = 107,
  IdOle1 = 108,
  IdOle2 = 109,
  IdOle3 = 110,
};

}  // namespace catalogue
