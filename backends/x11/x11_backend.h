#pragma once

// The X11 back end's way in, without Xlib's headers.

#include <memory>

#include "player/platform.h"

namespace washi {

// The paper window's platform on the X display named by DISPLAY, with the
// window made but not shown yet; with an alpha channel for a live shadow
// when `shadow` asks for one or leaves it to a compositor that runs. Throws
// DisplayError naming DISPLAY when there is no display to open, or when a
// live shadow is asked for and the display has no 32-bit visual.
std::unique_ptr<Platform> OpenX11Platform(ShadowPath shadow);

}  // namespace washi
