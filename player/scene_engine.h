#pragma once

// The engine calls the form makes. The player hands the form a real engine;
// the form's tests hand it a recording stand-in.

#include <cstdint>

#include "engine/engine.h"
#include "engine/page_targets.h"

namespace washi {

class SceneEngine {
 public:
  virtual ~SceneEngine() = default;
  // Once, at start-up. `row0` is the frame buffer's top row; `direction` is
  // +1 when the next row lies after it in memory, -1 when before. Throws
  // when block 0 cannot be read.
  virtual void InitEngine(uint8_t* row0, int32_t direction) = 0;
  // Once a turn: draws the complete frame and clears `buttons` when it
  // takes the press.
  virtual void StepFrame(int16_t x, int16_t y, uint8_t& buttons, uint32_t tick) = 0;

  // Read only, between two steps: what a press can do on the page now
  // standing (for the keyboard), and which page it is (for looking back).
  virtual void ListPageTargets(PageTargets& targets) = 0;
  // The paper as the frame step draws it: 640 x 352 grey values, row after
  // row, valid once InitEngine has run. Every frame is this paper with ink
  // and pictures on it, which is what makes kept pages small.
  virtual const uint8_t* PaperGrey() = 0;
  // Which of the next turns would change nothing with the pointer at (x, y)
  // and no button pressed (see washi::RestAhead). An engine that cannot tell
  // says none, and every turn is stepped.
  virtual RestSpan RestAhead(int16_t /*x*/, int16_t /*y*/) { return {}; }
  // Accounts for `turns` turns left out within that span, the last at `tick`.
  virtual void SkipRestingTurns(uint32_t /*turns*/, uint32_t /*tick*/) {}
  // The frame buffer rows the last StepFrame drew, from Top up to Bottom; the
  // rest are as the step before left them. An engine that cannot tell says
  // all of them.
  struct Rows {
    int32_t Top = 0;
    int32_t Bottom = PageHeight;
  };
  virtual Rows StepChangedRows() { return {}; }
};

// The scene engine itself.
class EngineStepper final : public SceneEngine {
 public:
  explicit EngineStepper(Engine& engine) : engine_(engine) {}
  void InitEngine(uint8_t* row0, int32_t direction) override;
  void StepFrame(int16_t x, int16_t y, uint8_t& buttons, uint32_t tick) override;
  void ListPageTargets(PageTargets& targets) override;
  const uint8_t* PaperGrey() override;
  RestSpan RestAhead(int16_t x, int16_t y) override;
  void SkipRestingTurns(uint32_t turns, uint32_t tick) override;
  Rows StepChangedRows() override;

 private:
  Engine& engine_;
};

}  // namespace washi
