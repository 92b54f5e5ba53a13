#pragma once

// The two engine calls the form makes. The player hands the form a real
// engine; the form's tests hand it a recording stand-in.

#include <cstdint>

#include "engine/engine.h"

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
  // Which of the next turns would change nothing with the pointer at (x, y)
  // and no button pressed (see washi::RestAhead). An engine that cannot tell
  // says none, and every turn is stepped.
  virtual RestSpan RestAhead(int16_t /*x*/, int16_t /*y*/) { return {}; }
  // Accounts for `turns` turns left out within that span, the last at `tick`.
  virtual void SkipRestingTurns(uint32_t /*turns*/, uint32_t /*tick*/) {}
};

// The scene engine itself.
class EngineStepper final : public SceneEngine {
 public:
  explicit EngineStepper(Engine& engine) : engine_(engine) {}
  void InitEngine(uint8_t* row0, int32_t direction) override;
  void StepFrame(int16_t x, int16_t y, uint8_t& buttons, uint32_t tick) override;
  RestSpan RestAhead(int16_t x, int16_t y) override;
  void SkipRestingTurns(uint32_t turns, uint32_t tick) override;

 private:
  Engine& engine_;
};

}  // namespace washi
