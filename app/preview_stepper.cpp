#include "app/preview_stepper.h"

#include <algorithm>

#include "engine/engine_error.h"
#include "engine/opcodes.h"

namespace washi::preview {

namespace {

// While the page rests the player may sleep through turns; the folder must
// still be looked at often enough to answer a save within half a second.
constexpr uint32_t kLongestRestMs = 100;

}  // namespace

void PreviewStepper::InitEngine(uint8_t* row0, int32_t direction) {
  row0_ = row0;
  direction_ = direction;
  engine_ = std::make_unique<Engine>(host_);
  washi::InitEngine(*engine_, row0_, direction_);
}

void PreviewStepper::StepFrame(int16_t x, int16_t y, uint8_t& buttons, uint32_t tick) {
  Poll(tick);
  washi::StepFrame(*engine_, x, y, buttons, tick);
}

void PreviewStepper::ListPageTargets(PageTargets& targets) {
  if (engine_ == nullptr) {
    targets = {};
    return;
  }
  washi::ListPageTargets(*engine_, targets);
}

// A restart makes a new engine on the same paper: pages kept before it still
// decode against this one.
const uint8_t* PreviewStepper::PaperGrey() {
  return engine_ == nullptr ? nullptr : engine_->Render.PaperLayer;
}

RestSpan PreviewStepper::RestAhead(int16_t x, int16_t y) {
  RestSpan span = washi::RestAhead(*engine_, x, y);
  if (schedule_.Pending()) return {};
  span.Ms = std::min(span.Ms, kLongestRestMs);
  return span;
}

void PreviewStepper::SkipRestingTurns(uint32_t turns, uint32_t tick) {
  washi::SkipRestingTurns(*engine_, turns, tick);
}

bool PreviewStepper::Poll(uint32_t now) {
  if (watcher_.TakeChanges()) schedule_.Changed(now);
  if (!schedule_.Due(now)) return false;
  const RebuildOutcome outcome = preview_.Rebuild(static_cast<uint8_t>(engine_->LoadedBlock));
  if (!outcome.Built) {
    errors_.Show(outcome.Errors);
    return false;
  }
  errors_.Hide();
  Restart(outcome.RestartBlock);
  return true;
}

void PreviewStepper::Restart(uint8_t block) {
  // The memo store goes through the save file, as across a restart of the
  // player; the music of the old scene ends with it.
  SaveMemos(*engine_);
  host_.PlayTrack(0);
  engine_ = std::make_unique<Engine>(host_);
  washi::InitEngine(*engine_, row0_, direction_);
  if (block == 0) return;
  try {
    ExecuteChangeBlock(*engine_, block);
  } catch (const EngineError&) {
    // The block went missing after all: the scene starts from block 0, as loaded.
    washi::InitEngine(*engine_, row0_, direction_);
  }
}

}  // namespace washi::preview
