#include "app/player_window.h"

#include <exception>
#include <memory>

#include "app/open_desktop.h"
#include "cli/command_error.h"
#include "files/save_file.h"
#include "player/application.h"
#include "player/deferred_media_player.h"
#include "player/form.h"
#include "player/scaled_platform.h"
#include "player/track_player.h"
#include "player/window_scale.h"

namespace washi {

void RunPlayerWindow(const PlayerWindowOptions& options, const PlayScene& playScene) {
  Desktop desktop;
  std::unique_ptr<Platform> platform;
  try {
    desktop = OpenDesktop(options.Shadow);
    platform = std::make_unique<ScaledPlatform>(
        *desktop.Screen, options.Scale.value_or(ScaleForDotsPerInch(desktop.Screen->DesktopDotsPerInch())));
  } catch (const std::exception& error) {
    throw cli::CommandError(cli::ExitStatus::Failed, error.what());
  }

  Application application(*platform);
  try {
    DeferredMediaPlayer mpCD(desktop.OpenMediaPlayer);
    TrackPlayer tracks(mpCD, options.GameDir);
    mpCD.SetNoticeHandler([&tracks] { tracks.mpCDNotify(); });
    // A device that queues its notices on a thread of its own hands them
    // over as the window's events are taken; unhooked before it goes.
    platform->SetPumpHook([&mpCD] { mpCD.DeliverQueuedNotices(); });
    struct Unhook {
      Platform& platform;
      ~Unhook() { platform.SetPumpHook({}); }
    } unhook{*platform};
    PlayerHost host(options.GameDir, options.SaveDir, options.SaveDirKind, tracks, application);
    playScene(host, *platform, [&](SceneEngine& engine) {
      TForm1 form(*platform, application, engine,
                  FormOptions{options.GameDir, options.TurnsPerSecond, files::SaveFilePath(options.SaveDir),
                              &tracks});
      RunMainForm(*platform, application, form);
    });
  } catch (const std::exception& error) {
    // Whatever escapes the window's life is shown like any other error.
    application.ShowException(error);
  }
  // Every failure has been shown in its box and on standard error already;
  // the status is what is left to say.
  if (application.Failed()) throw cli::CommandError(cli::ExitStatus::Failed, "");
}

}  // namespace washi
