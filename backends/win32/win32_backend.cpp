#include "backends/win32/win32_backend.h"

#include "backends/win32/wave_out_player.h"
#include "backends/win32/win32_platform.h"
#include "player/desktop.h"

namespace washi {

std::unique_ptr<Platform> OpenWin32Platform(ShadowPath shadow) {
  // Windows keeps no window with an alpha channel for us here: the shadow
  // darkens a capture of the screen.
  if (shadow == ShadowPath::Live)
    throw DisplayError(
        "cannot show a live shadow on Windows: washi draws the shadow from a capture of the screen "
        "(--shadow capture)");
  return std::make_unique<Win32Platform>();
}

std::unique_ptr<MediaPlayer> OpenWaveOutPlayer() {
  return std::make_unique<WaveOutPlayer>();
}

}  // namespace washi
