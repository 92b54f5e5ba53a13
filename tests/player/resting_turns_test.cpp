// The main loop on a settled page: it sleeps through the turns that would
// change nothing, wakes for what could change a turn (a press, a move, a
// repaint, a new backdrop, Escape) or when the engine's span runs out, and
// tells the engine how many turns it slept through. The shadow timers and
// the Escape poll keep their rhythm meanwhile.

#include <gtest/gtest.h>

#include "player/dog_ear.h"
#include "tests/player/form_fixture.h"

namespace washi::testing {
namespace {

constexpr RestSpan Forever{RestUnbounded, RestUnbounded};

struct RestingFixture : FormFixture {
  RestingFixture() {
    app.StartTimers();
    Create();
    platform.pointer = Screen(300, 100);
  }
  // Runs the loop until the engine has stepped `steps` times.
  void RunSteps(size_t steps) { RunTurns(steps); }
};

TEST(RestingTurns, ARestingPageSleepsUntilAPressAndTheEngineHearsOfTheTurnsSleptThrough) {
  RestingFixture f;
  f.engine.rest = Forever;
  const uint32_t start = f.platform.now;
  f.platform.At(start + 1000, [](WindowEvents& events) { events.MouseDown(MouseButton::Left, 300, 100); });
  f.RunSteps(2);

  ASSERT_EQ(f.engine.steps.size(), 2u);
  EXPECT_EQ(f.engine.steps[1].buttons, 2) << "the press is the next step's";
  const uint32_t asleep = f.engine.steps[1].tick - f.engine.steps[0].tick;
  EXPECT_GE(asleep, 1000u);
  EXPECT_LE(asleep, 1017u) << "woken for the turn after the press";
  ASSERT_EQ(f.engine.skips.size(), 1u);
  // Every paced turn between the two steps was slept through.
  EXPECT_EQ(f.engine.skips[0].turns, (asleep * 60 + 500) / 1000 - 1);
  EXPECT_LT(f.engine.skips[0].tick, f.engine.steps[1].tick);
}

TEST(RestingTurns, TheEscapePollAndTheShadowKeepTheirRhythmWhileThePageRests) {
  RestingFixture f;
  f.engine.rest = Forever;
  const uint32_t start = f.platform.now;
  f.platform.At(start + 500, [&f](WindowEvents&) { f.platform.escapeDown = true; });
  f.form.Timer2Timer();  // runs until Escape stops it

  EXPECT_TRUE(f.fields.FQuit);
  ASSERT_GE(f.platform.escapePolls.size(), 500u / 60);
  for (size_t i = 1; i < f.platform.escapePolls.size(); ++i)
    EXPECT_EQ(f.platform.escapePolls[i] - f.platform.escapePolls[i - 1], 60u) << "poll " << i;
  EXPECT_LE(f.platform.escapePolls.back() - (start + 500), 60u) << "Escape seen within one tick";
  EXPECT_EQ(f.engine.steps.size(), 1u);
}

TEST(RestingTurns, TheLoopWakesWhenTheEngineSaysThePageMovesOn) {
  struct Case {
    const char* name;
    RestSpan rest;
    uint32_t firstGapAtLeast, firstGapAtMost;
  };
  const Case cases[] = {
      // A blinking caret: ten turns rest, the eleventh changes the frame.
      {"turns", {10, RestUnbounded}, 11 * 1000 / 60, 11 * 1000 / 60 + 1},
      // A timed page goes on once its wait has run out.
      {"milliseconds", {RestUnbounded, 500}, 501, 501 + 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestingFixture f;
    f.engine.rest = c.rest;
    f.RunSteps(3);
    ASSERT_EQ(f.engine.steps.size(), 3u);
    const uint32_t gap = f.engine.steps[1].tick - f.engine.steps[0].tick;
    EXPECT_GE(gap, c.firstGapAtLeast);
    EXPECT_LE(gap, c.firstGapAtMost);
    ASSERT_EQ(f.engine.skips.size(), 2u);
    EXPECT_EQ(f.engine.skips[0].turns, (gap * 60 + 500) / 1000 - 1);
  }
}

TEST(RestingTurns, AMovedPointerOrWindowWakesTheLoopAndIsStepped) {
  struct Case {
    const char* name;
    std::function<void(RestingFixture&)> change;
    int16_t x, y;
  };
  const Case cases[] = {
      {"the pointer", [](RestingFixture& f) { f.platform.pointer = f.Screen(310, 120); }, 310, 104},
      {"the window",
       [](RestingFixture& f) {
         f.platform.position = {233, 65};
       },
       290, 84},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestingFixture f;
    f.engine.rest = Forever;
    const uint32_t start = f.platform.now;
    f.platform.At(start + 300, [&](WindowEvents&) { c.change(f); });
    f.RunSteps(2);
    ASSERT_EQ(f.engine.steps.size(), 2u);
    EXPECT_EQ(f.engine.steps[1].x, c.x);
    EXPECT_EQ(f.engine.steps[1].y, c.y);
    EXPECT_LE(f.engine.steps[1].tick - (start + 300), 17u);
  }
}

// A new backdrop shows through the dog-ear of the page at once, without a
// frame step: the engine's frame is the one it drew last.
TEST(RestingTurns, ANewBackdropIsShownInTheDogEarWithoutAStep) {
  RestingFixture f;
  f.engine.rest = Forever;
  const uint32_t start = f.platform.now;
  f.platform.screen = [](int32_t, int32_t) { return std::array<uint8_t, 3>{40, 80, 120}; };
  f.platform.At(start + 100, [&f](WindowEvents&) { f.peer.SetShadowStep(ShadowRequested); });
  f.platform.At(start + 2000, [](WindowEvents& events) { events.MouseDown(MouseButton::Left, 300, 100); });
  f.RunSteps(2);

  ASSERT_EQ(f.platform.captures.size(), 1u);
  // The last frame shown has the new backdrop in its dog-ear.
  const int32_t row = DogEarFirstWindowRow + 5;
  const FakePlatform::DrawCall* last = nullptr;
  for (const FakePlatform::DrawCall& draw : f.platform.draws)
    if (draw.x == 0 && draw.y <= row && row < draw.y + draw.height && draw.width == PageColumns) last = &draw;
  ASSERT_NE(last, nullptr);
  EXPECT_NE(last->Pixel(DogEarSpans[5].Start, row - last->y)[0], 100)
      << "the dog-ear shows the darkened desktop";
  EXPECT_EQ(f.engine.steps.size(), 2u);
  EXPECT_LT(f.engine.steps[1].tick - start, 2100u) << "no step before the press";
}

// The keyboard and the wheel wake a sleeping page as a click does: what they
// do shows on the next turn, not after the engine's span.
TEST(RestingTurns, AKeyOrAWheelNotchWakesTheLoop) {
  struct Case {
    const char* name;
    std::function<void(WindowEvents&)> input;
    // The step the input brings, if any: its button and page point.
    bool steps;
    uint8_t buttons;
    int16_t x, y;
  };
  const Case cases[] = {
      {"Space presses on the paper", [](WindowEvents& e) { e.KeyDown({Key::Space}); }, true, ButtonLeft, 320,
       200},
      {"Tab lights the first item", [](WindowEvents& e) { e.KeyDown({Key::Tab}); }, true, ButtonNone, 100,
       60},
      {"Ctrl held skips on",
       [](WindowEvents& e) {
         e.KeyDown({Key::Control, ModifierControl});
       },
       true, ButtonLeft, 320, 200},
      {"a wheel notch shows the page before", [](WindowEvents& e) { e.MouseWheel(1); }, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestingFixture f;
    f.engine.page.PressContinues = true;
    f.engine.page.PaperX = 320;
    f.engine.page.PaperY = 200;
    f.engine.page.Count = 1;
    f.engine.page.Items[0] = {1, 100, 60};
    f.engine.shade = 90;
    f.RunTurns(2);
    f.engine.page.Start = 7;  // a second page, so that there is one to look back at
    f.engine.shade = 150;
    f.engine.rest = Forever;
    f.RunTurns(1);

    const uint32_t at = f.platform.now + 3000;
    f.platform.At(at, c.input);
    // Stopping wakes the loop too, but then no turn runs: whatever was
    // done by then was done on the input's own wake.
    f.platform.At(at + 17, [&f](WindowEvents&) { f.peer.SetQuit(true); });
    const size_t drawsBefore = f.platform.draws.size();
    f.engine.steps.clear();
    f.engine.onStep = nullptr;
    f.peer.SetQuit(false);
    f.form.Timer2Timer();
    if (c.steps) {
      ASSERT_GE(f.engine.steps.size(), 1u);
      EXPECT_EQ(f.engine.steps[0].buttons, c.buttons);
      EXPECT_EQ(f.engine.steps[0].x, c.x);
      EXPECT_EQ(f.engine.steps[0].y, c.y);
      EXPECT_LE(f.engine.steps[0].tick - at, 17u);
    } else {
      EXPECT_TRUE(f.engine.steps.empty()) << "no step in the past";
      bool pastShown = false;
      for (size_t i = drawsBefore; i < f.platform.draws.size(); ++i) {
        const FakePlatform::DrawCall& draw = f.platform.draws[i];
        if (draw.y == TitleStripHeight && draw.height == PageRows) pastShown |= draw.Pixel(10, 10)[0] == 90;
      }
      EXPECT_TRUE(pastShown);
    }
  }
}

// Looking back while the page sleeps: the turns slept through before the
// first notch and after the return are the scene's, accounted at its ticks;
// the time in the past is not, and the scene's clock goes on from where it
// was held.
TEST(RestingTurns, LookingBackHoldsTheClockTheRestingTurnsCount) {
  RestingFixture f;
  f.RunTurns(2);
  f.engine.page.Start = 7;  // a second page, to look back from
  f.engine.rest = Forever;
  f.RunTurns(1);
  const uint32_t start = f.platform.now;
  const uint32_t lastTick = f.engine.steps.back().tick;
  f.platform.At(start + 1000, [](WindowEvents& events) { events.MouseWheel(1); });
  f.platform.At(start + 4000, [](WindowEvents& events) { events.MouseWheel(-1); });
  f.platform.At(start + 4500, [&f](WindowEvents&) { f.platform.pointer = f.Screen(310, 120); });
  uint32_t steppedAt = 0;
  f.engine.steps.clear();
  f.peer.SetQuit(false);
  f.engine.onStep = [&f, &steppedAt](size_t) {
    steppedAt = f.platform.now;
    f.peer.SetQuit(true);
  };
  f.form.Timer2Timer();

  ASSERT_EQ(f.engine.steps.size(), 1u);
  const uint32_t tick = f.engine.steps[0].tick;
  EXPECT_EQ(tick, steppedAt - 3000) << "the clock stood still for the three seconds in the past";
  ASSERT_EQ(f.engine.skips.size(), 1u);
  const FakeEngine::Skip& skip = f.engine.skips[0];
  EXPECT_LT(skip.tick, tick);
  EXPECT_LE(tick - skip.tick, 17u);
  // Sixty turns a second of the scene's own time, none of the time in the past.
  EXPECT_NEAR(static_cast<double>(skip.turns), (tick - lastTick) * 60.0 / 1000 - 1, 1.0);
}

TEST(RestingTurns, AnUnpacedLoopStepsEveryTurn) {
  FormFixture f(0);
  f.Create();
  f.engine.rest = Forever;
  f.RunTurns(20);
  EXPECT_EQ(f.engine.steps.size(), 20u);
  EXPECT_TRUE(f.engine.skips.empty());
}

}  // namespace
}  // namespace washi::testing
