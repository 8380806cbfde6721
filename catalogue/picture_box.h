// The picture box: draws a JPEG photograph from the program's resources at its natural size from
// the box's top-left corner, cut at the box's edges. The photograph is decoded once, when the box
// is created, by the system's own picture loader (OleLoadPicture). Create it with the RCDATA
// resource number as the creation parameter.
#pragma once

#include <windows.h>

namespace catalogue {

inline constexpr char PictureBoxClass[] = "KestravaPictureBox";

bool register_picture_box(HINSTANCE instance);

}  // namespace catalogue
