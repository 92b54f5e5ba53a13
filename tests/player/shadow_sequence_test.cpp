// The shadow refresh of Timer1Timer, tick by tick, and the darkening of the
// captured desktop.

#include <gtest/gtest.h>

#include "tests/player/form_fixture.h"

namespace washi::testing {
namespace {

// The number of rectangles in the region each shape sets, so a recorded shape call can be told
// apart by its count alone.
constexpr size_t FullShapeRects = 384;
constexpr size_t CompactShapeRects = 400;

// A call with no region counts as zero rectangles, so it matches neither shape count.
size_t RectsOf(const FakePlatform::ShapeCall& call) {
  return call.region ? call.region->size() : 0;
}

// Each tick of an active form moves FShadowStep on by one, from 2 after the first tick to 16 after
// the fifteenth. The sixteenth tick sets the full shape, captures once and returns the step to 0.
// The ticks after that do nothing more while the form stays active.
TEST(ShadowSequence, FirstActiveTickRefreshesAndCapturesFifteenTicksLater) {
  FormFixture f;
  f.Create();
  // tick: FShadowStep after it, shape calls so far, captures so far.
  struct Expect {
    int32_t step;
    size_t shapes;
    size_t captures;
  };
  const Expect kTicks[] = {
      {2, 1, 0},  {3, 1, 0},  {4, 1, 0},  {5, 1, 0},  {6, 1, 0},  {7, 1, 0},
      {8, 1, 0},  {9, 1, 0},  {10, 1, 0}, {11, 1, 0}, {12, 1, 0}, {13, 1, 0},
      {14, 1, 0}, {15, 1, 0}, {16, 1, 0}, {0, 2, 1},  {0, 2, 1},  {0, 2, 1},
  };
  // Messages number the ticks from one, so "tick 16" is the one expected to capture.
  for (size_t tick = 0; tick < std::size(kTicks); ++tick) {
    f.form.Timer1Timer();
    EXPECT_EQ(f.fields.FShadowStep, kTicks[tick].step) << "tick " << tick + 1;
    EXPECT_EQ(f.platform.shapes.size(), kTicks[tick].shapes) << "tick " << tick + 1;
    EXPECT_EQ(f.platform.captures.size(), kTicks[tick].captures) << "tick " << tick + 1;
  }
  EXPECT_EQ(RectsOf(f.platform.shapes[0]), CompactShapeRects);
  EXPECT_TRUE(f.platform.shapes[0].redraw);
  EXPECT_EQ(RectsOf(f.platform.shapes[1]), FullShapeRects);
  EXPECT_TRUE(f.platform.shapes[1].redraw) << "the full shape repaints the new strips";
  EXPECT_EQ(f.fields.FRegionState, WindowShape::Full);
}

// The window moves between the first tick and the capture. The left edge is the one kept when the
// refresh started, and the top is read when the capture is made, giving {100, 250}.
TEST(ShadowSequence, CaptureUsesTheLeftAtTheStartAndTheTopAtTheEnd) {
  FormFixture f;
  f.Create();
  f.platform.position = {100, 200};
  f.form.Timer1Timer();  // refresh starts: left 100 kept
  f.platform.position = {150, 250};
  for (int i = 0; i < 15; ++i) f.form.Timer1Timer();
  ASSERT_EQ(f.platform.captures.size(), 1u);
  EXPECT_EQ(f.platform.captures[0], (ScreenPoint{100, 250}));
  EXPECT_EQ(f.fields.FCaptureLeft, 100);
}

// With neither the window nor its thread active, no refresh ever starts. The shape is set to
// compact once and never set again.
TEST(ShadowSequence, InactiveFormStaysCompactAndIdle) {
  FormFixture f;
  f.Create();
  f.platform.windowActive = false;
  f.platform.threadActive = false;
  for (int i = 0; i < 40; ++i) {
    f.form.Timer1Timer();
    EXPECT_EQ(f.fields.FShadowStep, 0);
  }
  ASSERT_EQ(f.platform.shapes.size(), 1u) << "compact once, then left alone";
  EXPECT_EQ(RectsOf(f.platform.shapes[0]), CompactShapeRects);
  EXPECT_EQ(f.fields.FRegionState, WindowShape::Compact);
  EXPECT_TRUE(f.platform.captures.empty());
}

// Five ticks take the step from 2 to 6. Dropping activation then resets it to 0 and clears
// FWasActive. Once activation is back, the next tick starts over at 2 and takes the left edge from
// the window's new position.
TEST(ShadowSequence, LosingActivationStopsTheRefreshAndRegainingItStartsAnew) {
  FormFixture f;
  f.Create();
  for (int i = 0; i < 5; ++i) f.form.Timer1Timer();
  EXPECT_EQ(f.fields.FShadowStep, 6);

  f.platform.windowActive = false;
  f.platform.threadActive = false;
  f.form.Timer1Timer();
  EXPECT_EQ(f.fields.FShadowStep, 0);
  EXPECT_FALSE(f.fields.FWasActive);

  f.platform.windowActive = true;
  f.platform.threadActive = true;
  f.platform.position = {300, 90};
  f.form.Timer1Timer();
  EXPECT_EQ(f.fields.FShadowStep, 2);
  EXPECT_EQ(f.fields.FCaptureLeft, 300);
  for (int i = 0; i < 15; ++i) f.form.Timer1Timer();
  ASSERT_EQ(f.platform.captures.size(), 1u);
  EXPECT_EQ(f.platform.captures[0], (ScreenPoint{300, 90}));
  EXPECT_EQ(f.fields.FRegionState, WindowShape::Full);
}

// Only the thread stays active here, as when one of the program's own boxes has focus. The shape
// drops to compact and stays there, and no new refresh starts even after the window is active
// again.
TEST(ShadowSequence, OwnMessageBoxLeavesTheShapeCompactAfterwards) {
  FormFixture f;
  f.Create();
  for (int i = 0; i < 16; ++i) f.form.Timer1Timer();
  ASSERT_EQ(f.fields.FRegionState, WindowShape::Full);
  // A box of ours is active: the form is not, the thread is.
  f.platform.windowActive = false;
  f.form.Timer1Timer();
  EXPECT_EQ(f.fields.FRegionState, WindowShape::Compact);
  f.platform.windowActive = true;
  for (int i = 0; i < 40; ++i) f.form.Timer1Timer();
  EXPECT_EQ(f.fields.FShadowStep, 0);
  EXPECT_EQ(f.fields.FRegionState, WindowShape::Compact);
  EXPECT_EQ(f.platform.captures.size(), 1u);

  // Releasing on the title strip brings the shadow back.
  f.PressAt(MouseButton::Left, 50, 5);
  f.form.FormMouseUp(MouseButton::Left, 50, 5);
  for (int i = 0; i < 16; ++i) f.form.Timer1Timer();
  EXPECT_EQ(f.platform.captures.size(), 2u);
  EXPECT_EQ(f.fields.FRegionState, WindowShape::Full);
}

// Each tick drags the window one pixel right, and no capture happens during the 40 ticks.
// Releasing leaves the step at 1, and the next tick takes the left edge 40 pixels from where it
// began.
TEST(ShadowSequence, DraggingNeverCaptures) {
  FormFixture f;
  f.Create();
  f.form.Timer1Timer();
  f.PressAt(MouseButton::Left, 50, 5);
  for (int i = 0; i < 40; ++i) {
    f.platform.pointer.X += 1;
    f.form.FormMouseMove(50, 5);
    f.form.Timer1Timer();
  }
  EXPECT_TRUE(f.platform.captures.empty());
  f.form.FormMouseUp(MouseButton::Left, 50, 5);
  EXPECT_EQ(f.fields.FShadowStep, 1);
  f.form.Timer1Timer();
  EXPECT_EQ(f.fields.FCaptureLeft, 223 + 40);
}

// The Escape poll still sets FQuit while another window is active. It ends only the scene, not the
// application.
TEST(ShadowSequence, EscapeStopsTheSceneOnly) {
  FormFixture f;
  f.Create();
  f.form.Timer1Timer();
  EXPECT_FALSE(f.fields.FQuit);
  f.platform.escapeDown = true;
  f.platform.windowActive = false;  // another program has the keyboard
  f.form.Timer1Timer();
  EXPECT_TRUE(f.fields.FQuit);
  EXPECT_FALSE(f.app.Terminated());
}

// With the main loop off, only the timers started by StartTimers run. Two ticks fall in each 60 ms
// period, so 60 ms gives step 3 and 420 ms (14 ticks) gives 15. The sixteenth tick, at 480 ms,
// captures.
TEST(ShadowSequence, BothTimersDriveItTwiceEachPeriod) {
  FormFixture f;
  f.form.Timer2.Enabled = false;  // no main loop here
  f.app.StartTimers();
  f.Create();
  // ms after start: FShadowStep then, and captures.
  struct Expect {
    uint32_t at;
    int32_t step;
    size_t captures;
  };
  const Expect kPeriods[] = {{50, 0, 0}, {60, 3, 0}, {110, 3, 0}, {120, 5, 0}, {420, 15, 0}, {480, 0, 1}};
  const uint32_t start = f.platform.now;
  size_t next = 0;
  for (uint32_t at = 0; at <= 480; at += 10) {
    f.platform.now = start + at;
    f.app.ProcessMessages();
    if (next < std::size(kPeriods) && kPeriods[next].at == at) {
      EXPECT_EQ(f.fields.FShadowStep, kPeriods[next].step) << "at " << at << " ms";
      EXPECT_EQ(f.platform.captures.size(), kPeriods[next].captures) << "at " << at << " ms";
      ++next;
    }
  }
  // This confirms that every checkpoint time was actually reached and checked.
  EXPECT_EQ(next, std::size(kPeriods));
}

// escapeQueryMs moves the clock forward during each Escape query. Polls must still land exactly at
// 60, 120, … 600 ms, ten in all.
TEST(ShadowSequence, EscapeIsAskedOncePerPeriodHoweverLongTheQuestionTakes) {
  // Timer1 and Timer3 fall due together; asking may move the clock on before
  // the second of them runs.
  for (const uint32_t queryMs : {0u, 1u, 7u}) {
    FormFixture f;
    f.form.Timer2.Enabled = false;  // no main loop here
    f.app.StartTimers();
    f.Create();
    f.platform.escapeQueryMs = queryMs;
    const uint32_t start = f.platform.now;
    // The clock moves one millisecond per message step, so each due time is seen the moment it
    // arrives.
    while (f.platform.now - start < 600) {
      if (f.platform.now - start == 200) f.platform.escapeDown = true;
      ++f.platform.now;
      f.app.ProcessMessages();
      // Escape pressed at 200 ms is seen at the poll at 240 ms, not before.
      EXPECT_EQ(f.fields.FQuit, f.platform.now - start >= 240)
          << queryMs << " ms a query, at " << f.platform.now - start;
    }
    ASSERT_EQ(f.platform.escapePolls.size(), 10u) << queryMs << " ms a query";
    for (size_t i = 0; i < f.platform.escapePolls.size(); ++i)
      EXPECT_EQ(f.platform.escapePolls[i] - start, 60 * (i + 1)) << queryMs << " ms a query, poll " << i;
  }
}

// After 600 ms with no message step, the ten overdue periods run as one tick from each timer,
// taking the step to 3. The next tick comes at 660 ms on the original schedule: 59 ms later
// nothing runs, and one more millisecond runs both.
TEST(ShadowSequence, TicksMissedWhileBusyAreMergedIntoOne) {
  FormFixture f;
  f.form.Timer2.Enabled = false;
  f.app.StartTimers();
  f.Create();
  f.platform.now += 600;  // ten periods pass without a message step
  f.app.ProcessMessages();
  EXPECT_EQ(f.fields.FShadowStep, 3) << "one tick from each timer";
  f.platform.now += 59;
  f.app.ProcessMessages();
  EXPECT_EQ(f.fields.FShadowStep, 3) << "the rhythm is kept";
  f.platform.now += 1;
  f.app.ProcessMessages();
  EXPECT_EQ(f.fields.FShadowStep, 5);
}

// These cases fit (v × m) >> 8. For example 255 × 255 = 65025 gives 254, 200 × 128 = 25600 gives
// 100, and 1 × 255 gives 0.
TEST(Darkening, MultipliesAndShiftsEachByte) {
  struct Case {
    uint8_t v, m, expected;
  };
  const Case kCases[] = {{255, 255, 254}, {100, 255, 99},  {255, 0, 0},
                         {0, 200, 0},     {200, 128, 100}, {1, 255, 0}};
  for (const Case& c : kCases) EXPECT_EQ(Darken(c.v, c.m), c.expected) << int(c.v) << " x " << int(c.m);
}

// Each screen pixel's red and green hold the low bytes of its screen x and y, and blue is fixed at
// 200. That way every backdrop byte shows which captured pixel it came from and how it was shaded.
TEST(Darkening, CaptureIsDarkenedByTheShadingPixelForPixel) {
  FormFixture f;
  f.Create();
  f.platform.screen = [](int32_t x, int32_t y) {
    return std::array<uint8_t, 3>{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 200};
  };
  for (int i = 0; i < 16; ++i) f.form.Timer1Timer();
  const Bitmap24& backdrop = *f.fields.FBackdrop;
  for (auto [x, y] : {std::pair{640, 100}, {655, 100}, {300, 370}, {597, 32}, {10, 10}, {650, 380}}) {
    const uint8_t m = f.form.Artwork().Image3.Row(y)[x];
    // The window lies at (223, 65) here, so form pixel (x, y) was captured from screen (223 + x,
    // 65 + y).
    const ScreenPoint screen{223 + x, 65 + y};
    const uint8_t* pixel = backdrop.ScanLine(y) + x * 3;
    EXPECT_EQ(pixel[0], Darken(static_cast<uint8_t>(screen.X), m)) << x << "," << y;
    EXPECT_EQ(pixel[1], Darken(static_cast<uint8_t>(screen.Y), m)) << x << "," << y;
    EXPECT_EQ(pixel[2], Darken(200, m)) << x << "," << y;
  }
}

// On a white desktop, one paint draws the title strip, the right strip and the bottom strip, in
// that order. The title pixel carries the shading value itself. The strip pixels are 255 darkened:
// 255 × 99 >> 8 = 98 and 255 × 107 >> 8 = 106.
TEST(Paint, TitleStripAndBothShadowStripsFromWhereTheyCome) {
  FormFixture f;
  f.Create();
  f.platform.screen = [](int32_t, int32_t) { return std::array<uint8_t, 3>{255, 255, 255}; };
  for (int i = 0; i < 16; ++i) f.form.Timer1Timer();
  f.platform.draws.clear();
  f.form.FormPaint();
  ASSERT_EQ(f.platform.draws.size(), 3u);
  const auto& title = f.platform.draws[0];
  EXPECT_EQ((std::array{title.x, title.y, title.width, title.height}), (std::array{0, 0, 640, 16}));
  EXPECT_EQ(title.Pixel(630, 7)[0], f.form.Artwork().Image3.Row(7)[630]);
  const auto& right = f.platform.draws[1];
  EXPECT_EQ((std::array{right.x, right.y, right.width, right.height}), (std::array{640, 0, 16, 368}));
  EXPECT_EQ(right.Pixel(0, 200)[0], 98) << "255 darkened by 99";
  EXPECT_EQ(right.Pixel(15, 200)[0], 254);
  const auto& bottom = f.platform.draws[2];
  EXPECT_EQ((std::array{bottom.x, bottom.y, bottom.width, bottom.height}), (std::array{0, 368, 656, 16}));
  EXPECT_EQ(bottom.Pixel(300, 0)[2], 106) << "255 darkened by 107";
}

}  // namespace
}  // namespace washi::testing
