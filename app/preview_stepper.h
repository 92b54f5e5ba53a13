#pragma once

// The scene engine of the live preview: steps the scene like the player's
// own, and between frames watches the scene folder. Once a burst of saves
// has settled it rebuilds; a good build restarts the scene at the block that
// changed (the memo store carried over through the save file), a failed one
// shows its errors in a box while the old scene plays on.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "player/scene_engine.h"
#include "tools/preview/folder_watcher.h"
#include "tools/preview/rebuild_schedule.h"
#include "tools/preview/scene_preview.h"

namespace washi::preview {

// Where the errors of a failed rebuild are shown: the player's message box,
// or a recorder in tests.
class ErrorDisplay {
 public:
  virtual ~ErrorDisplay() = default;
  // Shows `text`, replacing what was shown.
  virtual void Show(const std::string& text) = 0;
  // Takes the errors away (they were fixed); nothing when none are shown.
  virtual void Hide() = 0;
};

class PreviewStepper final : public SceneEngine {
 public:
  // Every argument must outlive the stepper; `host` reads the preview's own
  // game folder.
  PreviewStepper(Host& host, ScenePreview& preview, FolderWatcher& watcher, ErrorDisplay& errors)
      : host_(host), preview_(preview), watcher_(watcher), errors_(errors) {}

  void InitEngine(uint8_t* row0, int32_t direction) override;
  void StepFrame(int16_t x, int16_t y, uint8_t& buttons, uint32_t tick) override;
  void ListPageTargets(PageTargets& targets) override;
  const uint8_t* PaperGrey() override;
  RestSpan RestAhead(int16_t x, int16_t y) override;
  void SkipRestingTurns(uint32_t turns, uint32_t tick) override;

  // Looks at the folder and rebuilds when due; StepFrame does it before
  // every frame. True when the scene was restarted.
  bool Poll(uint32_t now);

  const Engine& engine() const { return *engine_; }

 private:
  void Restart(uint8_t block);

  Host& host_;
  ScenePreview& preview_;
  FolderWatcher& watcher_;
  ErrorDisplay& errors_;
  RebuildSchedule schedule_;
  std::unique_ptr<Engine> engine_;
  uint8_t* row0_ = nullptr;
  int32_t direction_ = +1;
};

}  // namespace washi::preview
