#pragma once

// The engine's host in the player: real files, tracks through the track
// player, messages in the form's modal box, diagnostics on standard error.

#include <string>

#include "files/file_host.h"
#include "player/application.h"
#include "player/track_player.h"

namespace washi {

enum class SaveFolder {
  Given,       // named on the command line: it exists
  MadeOnSave,  // the game's own folder, made (private) when first saved to
};

class PlayerHost final : public FileHost {
 public:
  PlayerHost(const std::string& exeDir, const std::string& tempDir, SaveFolder saveFolder,
             TrackPlayer& tracks, Application& application)
      : FileHost(exeDir, tempDir), saveFolder_(saveFolder), tracks_(tracks), application_(application) {}

  // A folder without block 0 fails the start with the file-open text and,
  // on a second line, what a game folder holds.
  size_t ReadBlock(uint16_t number, std::span<uint8_t> destination) override;
  void WriteSaveFile(const uint8_t (&data)[MemoStoreSize]) override;
  void PlayTrack(uint8_t track) override { EnginePlayTrack(tracks_, track); }
  void LoopTrack(uint8_t track) override { EngineLoopTrack(tracks_, track); }
  void ShowMessage(const std::string& text) override;
  void ReportDiagnostic(const std::string& text) override;
  // Also in the error box, once: the reader would otherwise see a page that
  // no longer answers, without a reason. The run then counts as failed.
  void ReportSceneStop(const std::string& text) override;
  // The system's notice stays the box's first line; the second names the
  // file and the offset, for the author to find.
  void ReportInvalidOpcode(const std::string& boxText, const std::string& place) override;
  std::string BlockFileName(uint16_t number) const override;

 private:
  SaveFolder saveFolder_;
  TrackPlayer& tracks_;
  Application& application_;
  bool blockRead_ = false;
  bool stopShown_ = false;
};

}  // namespace washi
