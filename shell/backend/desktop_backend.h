#pragma once

// What the player needs from the back end, without its SDL and X11 headers:
// the desktop platform and the media device.

#include <memory>
#include <stdexcept>
#include <string>

#include "shell/media_player.h"
#include "shell/platform.h"

namespace washi {

// No window can be opened (no X display, no video driver).
class DisplayError : public std::runtime_error {
 public:
  explicit DisplayError(const std::string& what) : std::runtime_error(what) {}
};

// The paper window's platform on the X display named by DISPLAY, with the
// window made but not shown yet; with an alpha channel for a live shadow
// when `shadow` asks for one or leaves it to a compositor that runs. Throws
// DisplayError naming DISPLAY when there is no display to open, or when a
// live shadow is asked for and the display has no 32-bit visual.
std::unique_ptr<Platform> OpenDesktopPlatform(ShadowPath shadow = ShadowPath::ByCompositor);

// The media device for track playback; call after OpenDesktopPlatform.
// Throws MediaError when not even silent playback can start.
std::unique_ptr<MediaPlayer> OpenMediaPlayer();

}  // namespace washi
