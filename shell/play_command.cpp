// `washi play [GAME_DIR]`: the paper window.

#include "shell/play_command.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "cli/command_error.h"
#include "engine/engine.h"
#include "files/save_file.h"
#include "shell/application.h"
#include "shell/backend/desktop_backend.h"
#include "shell/deferred_media_player.h"
#include "shell/form.h"
#include "shell/play_options.h"
#include "shell/player_host.h"
#include "shell/scaled_platform.h"
#include "shell/scene_engine.h"
#include "shell/track_player.h"
#include "shell/window_scale.h"

namespace washi {

void RunPlayCommand(std::span<char*> args) {
  const PlayOptions options = ParsePlayOptions(args);
  if (options.Help) {
    std::fputs(PlayUsageText(), stdout);
    return;
  }

  std::unique_ptr<Platform> screen;
  std::unique_ptr<Platform> platform;
  try {
    screen = OpenDesktopPlatform(options.Shadow);
    platform = std::make_unique<ScaledPlatform>(
        *screen, options.Scale.value_or(ScaleForDotsPerInch(screen->DesktopDotsPerInch())));
  } catch (const std::exception& error) {
    throw cli::CommandError(cli::ExitStatus::Failed, error.what());
  }

  Application application(*platform);
  try {
    DeferredMediaPlayer mpCD([] { return OpenMediaPlayer(); });
    TrackPlayer tracks(mpCD, options.GameDir);
    mpCD.SetNoticeHandler([&tracks] { tracks.mpCDNotify(); });
    PlayerHost host(options.GameDir, options.TempDir,
                    options.SaveDirIsDefault ? SaveFolder::MadeOnSave : SaveFolder::Given, tracks,
                    application);
    // The engine's tables are large: keep them off the stack.
    auto engine = std::make_unique<Engine>(host);
    EngineStepper stepper(*engine);
    TForm1 form(
        *platform, application, stepper,
        FormOptions{options.GameDir, options.TurnsPerSecond, files::SaveFilePath(options.TempDir), &tracks});
    RunMainForm(*platform, application, form);
  } catch (const std::exception& error) {
    // Whatever escapes the window's life is shown like any other error.
    application.ShowException(error);
  }
  // Every failure has been shown in its box and on standard error already;
  // the status is what is left to say.
  if (application.Failed()) throw cli::CommandError(cli::ExitStatus::Failed, "");
}

}  // namespace washi
