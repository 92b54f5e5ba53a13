#pragma once

// The Win32 back end's way in, without windows.h.

#include <memory>

#include "player/media_player.h"
#include "player/platform.h"

namespace washi {

// The paper window's platform, the window made but not shown yet. Throws
// DisplayError for a live shadow, which Windows does not give us here.
std::unique_ptr<Platform> OpenWin32Platform(ShadowPath shadow);

// The media device on waveOut; its notices arrive through the window
// messages the platform's pump already dispatches.
std::unique_ptr<MediaPlayer> OpenWaveOutPlayer();

}  // namespace washi
