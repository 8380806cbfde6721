// The dial face of the airspeed indicator: the marks and numbers along the scale, the MACH and
// KNOTS windows with their labels and the M flag's recess. Drawn once for the day dial and once,
// shifted, for the lit face.
#pragma once

#include "canvas.h"

namespace asi_art {

struct FaceColours {
  art::Rgb dial;     // the face; never pure black on the day dial, which lets the panel show through
  art::Rgb window;   // inside the drum windows; pure black on the lit face, to show the day dial's
  art::Rgb marking;  // marks, numbers, labels, window outlines
  art::Rgb box;      // the M flag's recess
  art::Rgb recess_shadow, recess_light;  // its edges
};

// Draws the face with the dial centre at DialCentre - shift.
void draw_dial_face(art::Canvas& canvas, art::Point shift, const FaceColours& colours);

}  // namespace asi_art
