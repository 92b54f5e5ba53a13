// `washi play [GAME_DIR]`: the paper window.

#include "shell/play_command.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "engine/engine.h"
#include "shell/application.h"
#include "shell/backend/desktop_backend.h"
#include "shell/form.h"
#include "shell/play_options.h"
#include "shell/player_host.h"
#include "shell/scene_engine.h"
#include "shell/track_player.h"

namespace washi {

int RunPlayCommand(std::span<char*> args) {
  PlayOptions options;
  try {
    options = ParsePlayOptions(args);
  } catch (const PlayUsageError& error) {
    std::fprintf(stderr, "washi play: %s\n\n%s", error.what(), PlayUsageText());
    return 2;
  }
  if (options.Help) {
    std::fputs(PlayUsageText(), stdout);
    return 0;
  }

  std::unique_ptr<Platform> platform;
  try {
    platform = OpenDesktopPlatform();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "washi play: %s\n", error.what());
    return 1;
  }

  Application application(*platform);
  try {
    const std::unique_ptr<MediaPlayer> mpCD = OpenMediaPlayer();
    TrackPlayer tracks(*mpCD, options.GameDir);
    mpCD->SetNoticeHandler([&tracks] { tracks.mpCDNotify(); });
    PlayerHost host(options.GameDir, options.TempDir, tracks, application);
    // The engine's tables are large: keep them off the stack.
    auto engine = std::make_unique<Engine>(host);
    EngineStepper stepper(*engine);
    TForm1 form(*platform, application, stepper, FormOptions{options.GameDir, options.TurnsPerSecond});
    RunMainForm(*platform, application, form);
  } catch (const std::exception& error) {
    // Whatever escapes the window's life is shown like any other error, and
    // the program still ends normally.
    application.ShowException(error);
  }
  return 0;
}

}  // namespace washi
