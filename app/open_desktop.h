#pragma once

// The back end this build plays on: X11 with SDL's sound on Linux, Win32 on
// Windows. The one place that chooses.

#include "player/desktop.h"
#include "player/platform.h"

namespace washi {

// Throws DisplayError when no window can be opened.
Desktop OpenDesktop(ShadowPath shadow);

}  // namespace washi
