#pragma once

// The paper window's set-up that `washi play` and `washi preview` share: the
// back end, the scale, the tracks, the engine's host and the form, run until
// the window closes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "files/save_folder.h"
#include "player/platform.h"
#include "player/player_host.h"
#include "player/scene_engine.h"

namespace washi {

struct PlayerWindowOptions {
  std::string GameDir;  // ending in '/'
  std::string SaveDir;  // where the save file lives, ending in '/'
  SaveFolder SaveDirKind = SaveFolder::Given;
  uint32_t TurnsPerSecond = 60;
  // None leaves it to the desktop's dots per inch.
  std::optional<int32_t> Scale;
  ShadowPath Shadow = ShadowPath::ByCompositor;
};

// What plays in the window: given the host and the window (whose boxes it
// may use), it makes the scene's engine and hands it to `play`, which runs
// the form until the window closes.
using PlayScene = std::function<void(PlayerHost& host, Platform& window,
                                     const std::function<void(SceneEngine& engine)>& play)>;

// Plays until the window closes. Throws cli::CommandError with the failure
// status when no window can be opened, or when a failure was shown in a box
// on the way (it has been printed on standard error too).
void RunPlayerWindow(const PlayerWindowOptions& options, const PlayScene& playScene);

}  // namespace washi
