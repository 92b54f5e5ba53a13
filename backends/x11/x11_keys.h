#pragma once

// The form's keys from X key events, by what the keys type in the user's
// layout.

#include <X11/Xlib.h>

#include "player/platform.h"

namespace washi {

Key KeyOf(XKeyEvent& event);

// The key and the modifiers held once it has gone down or up (X reports
// them as they were before). `repeat`: sent again by the auto-repeat.
KeyStroke StrokeOf(XKeyEvent& event, bool repeat);

}  // namespace washi
