// The main loop's memory of its turns on its own: which turns rest, what
// the engine is told of the turns left out, and how many coming turns a
// settled page may sleep through.

#include <gtest/gtest.h>

#include "engine/page_buttons.h"
#include "player/turn_pacing.h"

namespace washi {
namespace {

TEST(TurnPacingTest, TurnRestsOnlyWhereAndWhileTheEngineSaidSo) {
  struct Case {
    const char* name;
    uint8_t buttons;
    int16_t x, y;
    uint32_t tick;
    uint32_t restedBefore;
    bool rests;
  };
  // Stepped at (10, 20), tick 1000; the engine said 3 turns, 100 ms.
  const Case cases[] = {
      {"same point within the span", ButtonNone, 10, 20, 1050, 0, true},
      {"the span's last millisecond", ButtonNone, 10, 20, 1100, 0, true},
      {"past the span's time", ButtonNone, 10, 20, 1101, 0, false},
      {"the span's turns used up", ButtonNone, 10, 20, 1050, 3, false},
      {"a press", ButtonLeft, 10, 20, 1050, 0, false},
      {"the pointer moved", ButtonNone, 11, 20, 1050, 0, false},
      {"tick 0 restarts the clock", ButtonNone, 10, 20, 0, 0, false},
  };
  for (const Case& c : cases) {
    TurnPacing pacing;
    pacing.Stepped(10, 20, 1000, RestSpan{3, 100});
    for (uint32_t i = 0; i < c.restedBefore; ++i) pacing.Rested(1000 + i);
    EXPECT_EQ(pacing.Rests(c.buttons, c.x, c.y, c.tick), c.rests) << c.name;
  }
}

TEST(TurnPacingTest, RestingTurnsAreToldOnceThenForgotten) {
  TurnPacing pacing;
  uint32_t turns = 9;
  uint32_t tick = 9;
  EXPECT_FALSE(pacing.TakeRestingTurns(turns, tick));
  pacing.Stepped(0, 0, 10, RestSpan{5, 1000});
  pacing.Rested(27);
  pacing.Rested(44);
  EXPECT_TRUE(pacing.TakeRestingTurns(turns, tick));
  EXPECT_EQ(turns, 2u);
  EXPECT_EQ(tick, 44u);
  EXPECT_FALSE(pacing.TakeRestingTurns(turns, tick));
  EXPECT_TRUE(pacing.RestLeft());
}

TEST(TurnPacingTest, RestingAheadStaysWithinTheSpanAndTheLongestSleep) {
  struct Case {
    const char* name;
    RestSpan rest;
    uint32_t behind;
    bool past;
    uint64_t ahead;
  };
  // Stepped at tick 1000; pacing started at 1000, 50 turns a second (20 ms
  // each), the next turn the first.
  const Case cases[] = {
      {"bounded by the span's turns", {3, 10000}, 0, false, 3},
      {"bounded by the span's time: due at 1020, 1040, 1060", {100, 60}, 0, false, 3},
      {"a held clock makes the turns due earlier by the scene's", {100, 60}, 20, false, 4},
      {"looking back: the longest sleep, whatever the span", {0, 0}, 0, true, 500},
      {"the clock held past the step: none", {100, 60}, 21 + 1000, false, 0},
  };
  for (const Case& c : cases) {
    TurnPacing pacing;
    pacing.Stepped(0, 0, 1000, c.rest);
    EXPECT_EQ(pacing.RestingAhead(1000, 1, 50, c.behind, c.past), c.ahead) << c.name;
  }
}

TEST(TurnPacingTest, SleptThroughCountsTheTurnsThatCame) {
  struct Case {
    const char* name;
    uint32_t now;
    bool scene;
    uint64_t passed;
    uint32_t restedAfter;  // left out of the scene, told before the next step
    uint32_t lastTick;
  };
  // Turns 1 to 4 of a pacing from 1000 at 50 a second: due 1020 to 1080.
  const Case cases[] = {
      {"woken before the first", 1019, true, 0, 0, 0},
      {"woken at the third", 1060, true, 3, 3, 1060},
      {"slept through all", 5000, true, 4, 4, 1080},
      {"looking back: none is the scene's", 1060, false, 3, 0, 0},
  };
  for (const Case& c : cases) {
    TurnPacing pacing;
    pacing.Stepped(0, 0, 1000, RestSpan{100, 10000});
    EXPECT_EQ(pacing.SleptThrough(1000, 1, 4, 50, c.now, 0, c.scene), c.passed) << c.name;
    uint32_t turns = 0;
    uint32_t tick = 0;
    pacing.TakeRestingTurns(turns, tick);
    EXPECT_EQ(turns, c.restedAfter) << c.name;
    EXPECT_EQ(tick, c.lastTick) << c.name;
  }
}

TEST(TurnPacingTest, ChangesSeenSinceTheLastTurn) {
  struct Case {
    const char* name;
    ScreenPoint pointer, window;
    int32_t pagesBack;
    bool change;
  };
  const Case cases[] = {
      {"nothing", {5, 6}, {100, 200}, 0, false},
      {"the pointer", {5, 7}, {100, 200}, 0, true},
      {"the window", {5, 6}, {101, 200}, 0, true},
      {"the view of the past", {5, 6}, {100, 200}, 1, true},
  };
  for (const Case& c : cases) {
    TurnPacing pacing;
    pacing.Saw({5, 6}, {100, 200}, 0);
    EXPECT_EQ(pacing.SeesChange(c.pointer, c.window, c.pagesBack), c.change) << c.name;
  }
}

}  // namespace
}  // namespace washi
