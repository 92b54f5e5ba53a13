#pragma once

// The SDL sound back end's way in, without SDL's headers.

#include <functional>
#include <memory>

#include "player/media_player.h"

namespace washi {

// The media device on SDL's audio (SDL is loaded here). `wake` is called on
// SDL's audio thread whenever a notice is queued: it must end the event
// loop's wait, so that the pump delivers the notice (DeliverQueuedNotices)
// soon. Throws MediaError when not even silent playback can start.
std::unique_ptr<MediaPlayer> OpenSdlMediaPlayer(std::function<void()> wake);

}  // namespace washi
