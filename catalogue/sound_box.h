// A sound box: a small white box in a thin frame that holds one stored sound and shows its
// object's picture at natural size from the top-left corner, cut at the box's edges (the
// BoxPicture passed as the creation parameter; none draws the box empty). It is a tab stop;
// a double-click, or Enter while it has the focus, asks its parent to play the sound; a
// right-click opens a menu with "Play" and "Save sound as...". A single click only takes the focus.
// The box tells its parent through WM_COMMAND with one of the notifications below.
#pragma once

#include <windows.h>

namespace catalogue {

inline constexpr char SoundBoxClass[] = "KestravaSoundBox";
inline constexpr WORD SoundBoxPlay = 1;
inline constexpr WORD SoundBoxSaveAs = 2;

bool register_sound_box(HINSTANCE instance);

}  // namespace catalogue
