/*
 * Binds the player to X11Platform and SdlMediaPlayer behind the Platform and MediaPlayer
 * interfaces.
 */
#include "shell/backend/desktop_backend.h"

#include "shell/backend/sdl_media_player.h"
#include "shell/backend/x11_platform.h"

namespace washi {

std::unique_ptr<Platform> OpenDesktopPlatform(ShadowPath shadow) {
  return std::make_unique<X11Platform>(shadow);
}

std::unique_ptr<MediaPlayer> OpenMediaPlayer() {
  return std::make_unique<SdlMediaPlayer>();
}

}  // namespace washi
