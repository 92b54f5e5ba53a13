#pragma once

// The main loop's memory of its turns. A turn whose frame step would change
// nothing the last step left is left out (with pacing on), and the engine
// accounts for the turns left out before its next step; a settled page
// sleeps through the turns that would rest.

#include <cstdint>

#include "engine/engine.h"
#include "player/platform.h"

namespace washi {

// When turns are paced, when a turn is due: `turns` turns after the tick
// `start`, at `perSecond` turns a second, without drift.
constexpr uint32_t TurnDue(uint32_t start, uint64_t turns, uint32_t perSecond) {
  return start + static_cast<uint32_t>(turns * 1000 / perSecond);
}

class TurnPacing {
 public:
  // What a turn saw: the pointer, the window, how far back the view was.
  void Saw(ScreenPoint pointer, ScreenPoint window, int32_t pagesBack) {
    pointer_ = pointer;
    window_ = window;
    pagesBack_ = pagesBack;
  }
  // Whether any of them has changed since.
  bool SeesChange(ScreenPoint pointer, ScreenPoint window, int32_t pagesBack) const {
    return !(pointer == pointer_) || !(window == window_) || pagesBack != pagesBack_;
  }
  // The highlight the last turn gave the engine.
  int32_t Highlight() const { return highlight_; }
  void SetHighlight(int32_t highlight) { highlight_ = highlight; }

  // Whether a turn at page (x, y) with `buttons` at the tick `tick` would
  // change nothing the last step left.
  bool Rests(uint8_t buttons, int16_t x, int16_t y, uint32_t tick) const;
  void Rested(uint32_t tick) {
    ++resting_;
    lastRestingTick_ = tick;
  }
  // Before a step: the turns left out since the last one and the tick of
  // the last of them; false when there are none. They are forgotten.
  bool TakeRestingTurns(uint32_t& turns, uint32_t& lastTick);
  // A step at page (x, y) and `tick`, after which the engine said `rest`.
  void Stepped(int16_t x, int16_t y, uint32_t tick, RestSpan rest);

  // Whether the engine's span still has turns to rest.
  bool RestLeft() const { return resting_ < rest_.Turns; }
  // How many of the turns from `next` on (of the pacing that started at
  // `paceStart`) may be slept through, the scene's clock `behind` the
  // system's: while the reader looks back (`past`) as many as the longest
  // sleep allows, else those still within the engine's span.
  uint64_t RestingAhead(uint32_t paceStart, uint64_t next, uint32_t perSecond, uint32_t behind, bool past) const;
  // After the sleep: how many of the `resting` turns had come by `now`
  // (by a clock `behind` the system's), counted as left out of the scene
  // when `scene`.
  uint64_t SleptThrough(uint32_t paceStart, uint64_t next, uint64_t resting, uint32_t perSecond, uint32_t now,
                        uint32_t behind, bool scene);

 private:
  ScreenPoint pointer_;
  ScreenPoint window_;
  int32_t pagesBack_ = 0;
  int32_t highlight_ = -1;
  int16_t steppedX_ = 0;  // the page position of the last step
  int16_t steppedY_ = 0;
  uint32_t steppedTick_ = 0;  // and its tick
  RestSpan rest_{};           // what the engine said after it
  uint32_t resting_ = 0;      // turns left out since
  uint32_t lastRestingTick_ = 0;
};

}  // namespace washi
