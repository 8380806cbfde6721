// The design of the window `Center`: its client size and every control in tab order, with the
// geometry in twips (1/1440 inch) as the designer laid it out. Plain data, no window code.
#pragma once

#include <array>

#include "control_ids.h"

namespace catalogue {

enum class ControlKind { Label, PictureBox, CheckBox, TextBox, CommandButton, SoundBox };

struct TwipsRect {
  int left, top, width, height;
};

struct ControlDesign {
  const char* name;
  ControlKind kind;
  ControlId id;
  TwipsRect rect;
  const char* text;  // caption or initial text (code page 1252); none for the picture and sound boxes
  int sound;         // which stored sound a sound box holds, else -1
};

inline constexpr int ClientWidthTwips = 9075;
inline constexpr int ClientHeightTwips = 9975;
inline constexpr int TwipsPerInch = 1440;

extern const std::array<ControlDesign, 11> center_controls;  // in tab order

// Twips to pixels at the screen's dots per inch, to the nearest pixel (15 twips a pixel at 96).
constexpr int twips_to_pixels(int twips, int dpi) { return (twips * dpi + TwipsPerInch / 2) / TwipsPerInch; }

}  // namespace catalogue
