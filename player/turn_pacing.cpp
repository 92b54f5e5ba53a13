#include "player/turn_pacing.h"

#include <algorithm>

#include "engine/page_buttons.h"

namespace washi {

namespace {

bool Reached(uint32_t now, uint32_t due) {
  return static_cast<int32_t>(now - due) >= 0;
}

// The longest sleep through resting turns, in seconds: a waiting page looks
// again now and then, and the clock's wrap-around stays far ahead of it.
constexpr uint64_t LongestSleepSeconds = 10;

}  // namespace

bool TurnPacing::Rests(uint8_t buttons, int16_t x, int16_t y, uint32_t tick) const {
  // Tick 0 restarts the engine's clock: that turn is always stepped.
  return buttons == ButtonNone && x == steppedX_ && y == steppedY_ && tick != 0 && resting_ < rest_.Turns &&
         tick - steppedTick_ <= rest_.Ms;
}

bool TurnPacing::TakeRestingTurns(uint32_t& turns, uint32_t& lastTick) {
  turns = resting_;
  lastTick = lastRestingTick_;
  resting_ = 0;
  return turns != 0;
}

void TurnPacing::Stepped(int16_t x, int16_t y, uint32_t tick, RestSpan rest) {
  steppedX_ = x;
  steppedY_ = y;
  steppedTick_ = tick;
  rest_ = rest;
}

uint64_t TurnPacing::RestingAhead(uint32_t paceStart, uint64_t next, uint32_t perSecond, uint32_t behind,
                                  bool past) const {
  uint64_t most = LongestSleepSeconds * perSecond;
  if (!past) most = std::min<uint64_t>(most, rest_.Turns - resting_);
  if (past) return most;
  // The coming turns rest while the engine's span lasts, each at about its
  // due time; none is slept through across the clock's wrap-around.
  uint64_t resting = 0;
  for (; resting < most; ++resting) {
    const uint32_t due = TurnDue(paceStart, next + resting, perSecond) - behind;
    if (due == 0 || due < steppedTick_ || due - steppedTick_ > rest_.Ms) break;
  }
  return resting;
}

uint64_t TurnPacing::SleptThrough(uint32_t paceStart, uint64_t next, uint64_t resting, uint32_t perSecond,
                                  uint32_t now, uint32_t behind, bool scene) {
  auto due = [&](uint64_t turn) { return TurnDue(paceStart, turn, perSecond) - behind; };
  uint64_t passed = 0;
  while (passed < resting && Reached(now, due(next + passed))) ++passed;
  if (scene && passed != 0) {
    resting_ += static_cast<uint32_t>(passed);
    lastRestingTick_ = due(next + passed - 1);
  }
  return passed;
}

}  // namespace washi
