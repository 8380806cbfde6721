/*
 * Holds the table from which create_controls in center_window.cpp makes the child windows, one per
 * entry and in array order. An entry's index is also its index in CenterState::controls, so
 * reordering the table changes the tab order but keeps the two in step.
 */
#include "center_design.h"

namespace catalogue {
namespace {

constexpr const char* IntroText =
    "Welcome in my KESTRAVA. At this moment you can see all my FS2002 and FS2000 panels in it. In the future i "
    "will provide a link to this panels. You can scroll down with your mouse in the text box! Below you can also "
    "see 3 white boxes. This boxes provides GPWS sounds, who are included in almost all my panels!";

using enum ControlKind;

}  // namespace

// At 96 dots per inch Picture1's left edge of 1080 twips becomes pixel 72 and its width of 6135
// becomes 409. The last column is passed to SoundLibrary as the sound's index.
const std::array<ControlDesign, 11> center_controls = {{
    // name            kind           id                 left   top   width height  text
    {"intro", Label, IdIntro, {1800, 120, 4695, 1215}, IntroText, -1},
    {"Picture1", PictureBox, IdPicture1, {1080, 1440, 6135, 4695}, nullptr, -1},
    {"chkboeing", CheckBox, IdChkBoeing, {1080, 6240, 2415, 735}, "My Boeing panels", -1},
    {"chkairbus", CheckBox, IdChkAirbus, {1080, 6960, 2415, 615}, "My Airbus panels", -1},
    {"chkotherpanels", CheckBox, IdChkOtherPanels, {1080, 7680, 2415, 615}, "My other panels", -1},
    {"txtinfo", TextBox, IdTxtInfo, {3600, 6240, 3615, 2175}, "Program is running, created by Quenmar\r\n", -1},
    {"cmdsearch", CommandButton, IdCmdSearch, {1080, 8520, 6135, 615}, "Search now", -1},
    {"Label1", Label, IdLabel1, {1080, 9360, 3615, 495}, "Version 1.00.0003", -1},
    {"OLE1", SoundBox, IdOle1, {4920, 9360, 495, 495}, nullptr, 0},
    {"OLE2", SoundBox, IdOle2, {5640, 9360, 495, 495}, nullptr, 1},
    {"OLE3", SoundBox, IdOle3, {6360, 9360, 495, 495}, nullptr, 2},
}};

}  // namespace catalogue
