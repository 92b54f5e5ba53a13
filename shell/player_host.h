#pragma once

// The engine's host in the player: real files, tracks through the track
// player, messages in the form's modal box, diagnostics on standard error.

#include <string>

#include "files/file_host.h"
#include "shell/application.h"
#include "shell/track_player.h"

namespace washi {

class PlayerHost final : public FileHost {
 public:
  PlayerHost(const std::string& exeDir, const std::string& tempDir, TrackPlayer& tracks,
             Application& application)
      : FileHost(exeDir, tempDir), tracks_(tracks), application_(application) {}

  void PlayTrack(uint8_t track) override { EnginePlayTrack(tracks_, track); }
  void LoopTrack(uint8_t track) override { EngineLoopTrack(tracks_, track); }
  void ShowMessage(const std::string& text) override;
  void ReportDiagnostic(const std::string& text) override;

 private:
  TrackPlayer& tracks_;
  Application& application_;
};

}  // namespace washi
