// The window `Center`: created from its design (center_design.h), with the "Search now" handler,
// the sound boxes' activations and the window's own keyboard navigation.
#pragma once

#include <windows.h>

namespace catalogue {

// Registers the window classes, creates the window with all its controls and shows it.
HWND create_center(HINSTANCE instance, int show);

// Keys the window handles before the focused control sees them: Tab and Shift+Tab move the
// focus along the tab order, Enter on "Search now" presses it. True when the key was taken.
bool center_translate_key(const MSG& message);

}  // namespace catalogue
