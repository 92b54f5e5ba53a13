#pragma once

// The engine's host for the path checker: the game's blocks read once and
// kept, the save file in memory, and every track request, message and scene
// stop noted for the step that caused it. The checker starts thousands of
// engines on the same game, so nothing here touches the disk twice.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/host.h"

namespace washi::check {

// What one step asked of the host.
struct StepNotes {
  std::vector<std::pair<bool, uint8_t>> tracks;  // (loops, track) in order
  std::vector<std::string> messages;             // the invalid-opcode notices
  std::vector<std::string> sceneStops;           // damaged data stopped the scene
  std::vector<std::string> diagnostics;
  bool saved = false;

  void Clear() { *this = StepNotes{}; }
};

class CheckHost : public Host {
 public:
  // `gameDir` ends in '/'.
  explicit CheckHost(const std::string& gameDir);

  const std::string& ExeDir() const override { return gameDir_; }
  const std::string& TempDir() const override { return gameDir_; }
  // Only the game folder's own block files: a check is of the game as
  // shipped, whatever the current folder holds. Throws EngineError as the
  // player's host does for a block that cannot be read.
  size_t ReadBlock(uint16_t number, std::span<uint8_t> destination) override;
  bool ReadSaveFile(uint8_t (&data)[MemoStoreSize]) override;
  void WriteSaveFile(const uint8_t (&data)[MemoStoreSize]) override;
  void PlayTrack(uint8_t track) override { notes.tracks.emplace_back(false, track); }
  void LoopTrack(uint8_t track) override { notes.tracks.emplace_back(true, track); }
  void ShowMessage(const std::string& text) override { notes.messages.push_back(text); }
  void ReportDiagnostic(const std::string& text) override { notes.diagnostics.push_back(text); }
  void ReportSceneStop(const std::string& text) override { notes.sceneStops.push_back(text); }

  // The save file the next engine starts from; none: the reader's first start.
  std::optional<std::vector<uint8_t>> startSave;
  // The store of the last save written since the last ClearLastSave.
  std::vector<uint8_t> lastSave;

  StepNotes notes;

  // Every block that was asked for, read or not.
  const std::map<uint16_t, std::optional<std::vector<uint8_t>>>& Blocks() const { return blocks_; }

 private:
  std::string gameDir_;
  std::map<uint16_t, std::optional<std::vector<uint8_t>>> blocks_;  // nullopt: unreadable
  std::map<uint16_t, std::string> errors_;
};

}  // namespace washi::check
