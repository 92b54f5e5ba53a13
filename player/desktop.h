#pragma once

// What the player needs of a back end, without any system's headers: a
// platform for the paper window and a media device for the tracks. Each back
// end offers its own opening functions; only the program's entry point
// chooses among them.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "player/media_player.h"
#include "player/platform.h"

namespace washi {

// No window can be opened (no display, no video driver, a shadow the
// system cannot give).
class DisplayError : public std::runtime_error {
 public:
  explicit DisplayError(const std::string& what) : std::runtime_error(what) {}
};

// A back end's way into the machine: the window's platform, made but not
// shown yet, and a way to open the media device when the first track needs
// it (it may throw MediaError). The platform is opened first: the media
// device reports to the loop that the platform runs.
struct Desktop {
  std::unique_ptr<Platform> Screen;
  std::function<std::unique_ptr<MediaPlayer>()> OpenMediaPlayer;
};

}  // namespace washi
