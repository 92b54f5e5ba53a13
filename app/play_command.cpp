// `washi play [GAME_DIR]`: the paper window.

#include "app/play_command.h"

#include <cstdio>
#include <memory>

#include "app/play_options.h"
#include "app/player_window.h"
#include "engine/engine.h"

namespace washi {

void RunPlayCommand(std::span<char*> args) {
  const PlayOptions options = ParsePlayOptions(args);
  if (options.Help) {
    std::fputs(PlayUsageText(), stdout);
    return;
  }
  RunPlayerWindow(
      PlayerWindowOptions{options.GameDir, options.TempDir,
                          options.SaveDirIsDefault ? SaveFolder::MadeOnSave : SaveFolder::Given,
                          options.TurnsPerSecond, options.Scale, options.Shadow},
      [](PlayerHost& host, Platform&, const std::function<void(SceneEngine&)>& play) {
        // The engine's tables are large: keep them off the stack.
        auto engine = std::make_unique<Engine>(host);
        EngineStepper stepper(*engine);
        play(stepper);
      });
}

}  // namespace washi
