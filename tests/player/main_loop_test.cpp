// The main loop's turn: pointer to page coordinates, cursor shape, the
// frame step, the dog-ear and the frame shown at row 16; and its pacing.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "player/dog_ear.h"
#include "tests/player/form_fixture.h"

namespace washi::testing {
namespace {

// Each case puts the pointer at a screen point and checks what the turn's step receives. The cases
// fit window x = screen x − 223 and page y = screen y − 65 − 16, with both kept in 16 bits. For
// example, (523, 181) is window (300, 116) and page (300, 100). The pen cursor appears only where
// the window point lies on the page.
TEST(Turn, StepFrameGetsThePagePositionAndTheTick) {
  struct Case {
    ScreenPoint pointer;
    // The expected page coordinates are int16_t, so the wrapped values in the last two cases can
    // be written as they come out.
    int16_t x, y;
    int32_t cursor;
  };
  // In the 16-bit cases, 40000 wraps to 40000 − 65536 = −25536, and 32784 − 16 = 32768 wraps to
  // −32768.
  const Case kCases[] = {
      {{223 + 300, 65 + 116}, 300, 100, CursorPen},   // on the page
      {{223 + 300, 65 + 16}, 300, 0, CursorPen},      // the page's top row
      {{223 + 300, 65 + 5}, 300, -11, CursorPen},     // the title strip
      {{200, 50}, -23, -31, CursorArrow},             // left of and above the window: (0, 0) is see-through
      {{223 + 650, 65 + 100}, 650, 84, CursorArrow},  // the right shadow strip
      {{223 + 2000, 65 + 2000}, 2000, 1984, CursorArrow},  // far off: shape looked up at (655, 383)
      {{223 + 40000, 65 + 16}, -25536, 0, CursorArrow},    // 16-bit truncation
      {{223 + 5, 65 + 32784}, 5, -32768, CursorArrow},     // py - 16 computed in 16 bits
  };
  for (const Case& c : kCases) {
    // A fresh fixture for each case, so that no step or cursor from one case is left over for the
    // next.
    FormFixture f;
    f.Create();
    f.platform.pointer = c.pointer;
    // The step's tick is the platform clock at the turn, pinned here to a value no other source
    // gives.
    f.platform.now = 777;
    f.RunTurns(1);
    ASSERT_EQ(f.engine.steps.size(), 1u);
    EXPECT_EQ(f.engine.steps[0].x, c.x) << c.pointer.X << "," << c.pointer.Y;
    EXPECT_EQ(f.engine.steps[0].y, c.y) << c.pointer.X << "," << c.pointer.Y;
    EXPECT_EQ(f.engine.steps[0].tick, 777u);
    EXPECT_EQ(f.platform.cursor, c.cursor) << c.pointer.X << "," << c.pointer.Y;
  }
}

// During the message step the window moves by (+10, −10). Before it, the pointer is window (300,
// 100), on the page, so the cursor is the pen. After it, the same pointer is window (−10, 10), so
// the step gets x −10 and page y 10 − 16 = −6.
TEST(Turn, CursorUsesThePositionBeforeTheMessageStepAndThePageTheOneAfter) {
  FormFixture f;
  f.Create();
  f.platform.pointer = {223 + 300, 65 + 100};
  // The window moves while messages are handled (a drag step).
  f.platform.Soon([&f](WindowEvents&) { f.platform.position = {223 + 310, 65 + 90}; });
  f.RunTurns(1);
  EXPECT_EQ(f.platform.cursor, CursorPen);
  EXPECT_EQ(f.engine.steps[0].x, -10);
  EXPECT_EQ(f.engine.steps[0].y, 10 - 16);
}

// After one capture of a uniform backdrop, the shown frame must be the engine's shade everywhere
// except the dog-ear. There each pixel is the backdrop darkened by the Image3 mask value at that
// window pixel.
TEST(Turn, FrameIsShownAtRow16WithTheDogEarFromTheBackdrop) {
  FormFixture f;
  f.Create();
  f.platform.screen = [](int32_t, int32_t) { return std::array<uint8_t, 3>{40, 80, 120}; };
  for (int i = 0; i < 16; ++i) f.form.Timer1Timer();  // one capture
  // A known shade makes every pixel outside the dog-ear checkable as 100.
  f.engine.shade = 100;
  f.RunTurns(1);
  const auto page = f.platform.PageDraws();
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ((std::array{page[0]->x, page[0]->width}), (std::array{0, 640}));
  // Only the right-hand 60 columns of the page's 352 rows are checked. The press cases place the
  // dog-ear inside them, at window columns 597 to 621 and rows 32 to 63.
  for (int32_t y = 0; y < 352; ++y)
    for (int32_t x = 580; x < 640; ++x) {
      const uint8_t* pixel = page[0]->Pixel(x, y);
      // InDogEar and Image3 take window rows, so page row y is looked up at y + 16.
      if (InDogEar(x, y + 16)) {
        const uint8_t m = f.form.Artwork().Image3.Row(y + 16)[x];
        // Channels 0 and 2 start from different backdrop values (40 and 120), so a swapped channel
        // order would fail here.
        ASSERT_EQ(pixel[0], Darken(40, m)) << x << "," << y;
        ASSERT_EQ(pixel[2], Darken(120, m)) << x << "," << y;
      } else {
        ASSERT_EQ(pixel[0], 100) << x << "," << y;
      }
    }
}

TEST(Start, FrameBufferIsBottomUpAndSilverUntilTheFirstStep) {
  FormFixture f;
  f.Create();
  EXPECT_EQ(f.engine.direction, -1);
  EXPECT_EQ(f.engine.row0, f.fields.FFrameBuffer->ScanLine(0));
  EXPECT_EQ(f.fields.FFrameBuffer->ScanLine(351)[0], 0xC0);
  EXPECT_EQ(f.platform.width, 656);
  EXPECT_EQ(f.platform.height, 384);
  EXPECT_EQ(f.platform.cursor, CursorPen);
  ASSERT_EQ(f.platform.cursors.count(CursorPen), 1u);
  EXPECT_EQ(f.platform.cursors[CursorPen].HotY, 30);
  EXPECT_EQ(f.fields.FExeDir, "/game/");
  EXPECT_EQ(f.fields.FRegionState, WindowShape::Full);
}

// FormCreate alone, without the fixture's Create, must set exactly one shape and ask for no
// redraw.
TEST(Start, FullShapeIsSetOnceWithoutRedraw) {
  FormFixture f;
  f.form.FormCreate();
  ASSERT_EQ(f.platform.shapes.size(), 1u);
  EXPECT_EQ(f.platform.shapes[0].region->size(), 384u);
  EXPECT_FALSE(f.platform.shapes[0].redraw);
}

// At 60 turns a second, 61 turns span 60 gaps, and the last tick lands exactly 1000 ms after the
// first. 1000 / 60 is not whole, so the gaps must mix 16 and 17 ms, and no gap may stray beyond
// them.
TEST(Pacing, TurnsKeepTheirRateAndTheLoopWaitsBetweenThem) {
  FormFixture f(60);
  f.Create();
  const uint32_t start = f.platform.now;
  f.RunTurns(61);
  ASSERT_EQ(f.engine.steps.size(), 61u);
  EXPECT_EQ(f.engine.steps[60].tick - start, 1000u) << "60 turns a second";
  for (size_t i = 1; i < f.engine.steps.size(); ++i) {
    const uint32_t gap = f.engine.steps[i].tick - f.engine.steps[i - 1].tick;
    EXPECT_TRUE(gap == 16 || gap == 17) << "turn " << i << " after " << gap << " ms";
  }
}

// A rate of 0 means no pacing: the fake clock only moves when the loop waits, so it must not move
// at all. The unchanged-frame skip also does not apply, so each turn draws.
TEST(Pacing, UnpacedLoopNeverWaits) {
  FormFixture f(0);
  f.Create();
  const uint32_t start = f.platform.now;
  f.RunTurns(50);
  EXPECT_EQ(f.engine.steps.size(), 50u);
  EXPECT_EQ(f.platform.now, start) << "no time passes without a wait";
  EXPECT_EQ(f.platform.PageDraws().size(), 50u) << "every turn is shown when unpaced";
}

// Under pacing, the page is drawn only when the frame differs from the one last shown, or when a
// paint has happened since.
TEST(Pacing, AnUnchangedFrameIsNotShownAgainUntilARepaint) {
  FormFixture f(60);
  f.Create();
  f.engine.shade = 100;
  // Five turns with the same shade give one draw, from the first turn.
  f.RunTurns(5);
  EXPECT_EQ(f.platform.PageDraws().size(), 1u);

  f.engine.shade = 101;
  // Only the first turn after the shade change differs; the two after it match it and are skipped.
  f.RunTurns(3);
  EXPECT_EQ(f.platform.PageDraws().size(), 2u) << "a changed frame is shown";

  // FormPaint makes the next turn draw even though the frame has not changed.
  f.form.FormPaint();
  f.RunTurns(1);
  EXPECT_EQ(f.platform.PageDraws().size(), 3u) << "after a repaint the page is shown again";
}

// The second frame darkens three rows; the third restores them. Each time, only those three rows
// are drawn, at window row 16 + 40, and the first turn draws the whole page.
TEST(Pacing, OnlyTheRowsThatChangedAreShownAgain) {
  FormFixture f(60);
  f.Create();
  // count is the number of steps so far; the hook runs after each step, before the turn shows its
  // frame.
  f.engine.onStep = [&f](size_t count) {
    // The second frame darkens rows 40 to 42; the third is plain again.
    if (count == 2) {
      for (int32_t row = 40; row <= 42; ++row)
        std::memset(f.engine.row0 + row * f.engine.direction * PageColumns * 3, 7, PageColumns * 3);
    }
    // Raising quit on the third step ends the loop that Timer2Timer runs, so exactly three turns
    // are drawn.
    if (count == 3) f.peer.SetQuit(true);
  };
  f.form.Timer2Timer();
  ASSERT_EQ(f.platform.draws.size(), 3u);
  EXPECT_EQ(f.platform.draws[0].y, 16);
  EXPECT_EQ(f.platform.draws[0].height, 352);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(f.platform.draws[i].y, 16 + 40) << i;
    EXPECT_EQ(f.platform.draws[i].height, 3) << i;
  }
  EXPECT_EQ(f.platform.draws[1].Pixel(5, 0)[0], 7);
  // The third frame puts the rows back to the engine's own shade, 100, so they count as changed
  // again.
  EXPECT_EQ(f.platform.draws[2].Pixel(5, 2)[0], 100);
}

// Changed rows are grouped into runs of adjacent rows. Each run is drawn as one band, and all
// bands of a turn go in one batched request. A turn has at most sixteen bands, and the sixteenth
// stretches to the end of the last run.
TEST(Pacing, EachRunOfChangedRowsIsShownAsABandInOneRequest) {
  struct Band {
    int32_t top, bottom;  // page rows, bottom exclusive
  };
  struct Case {
    std::string name;
    std::vector<int32_t> changed;  // rows the second frame darkens
    std::vector<Band> shown;
  };
  std::vector<int32_t> alternate;  // rows 0, 2, ..., 40: more runs than bands
  // Rows 0, 2, …, 40 give 21 one-row runs, five more than the band limit.
  for (int32_t row = 0; row <= 40; row += 2) alternate.push_back(row);
  std::vector<Band> alternateBands;
  // The first fifteen runs keep their own one-row bands: rows 0, 2, …, 28.
  for (int32_t row = 0; row < 30; row += 2) alternateBands.push_back({row, row + 1});
  // The sixteenth band starts at row 30 and ends after row 40, taking in the unchanged odd rows
  // between.
  alternateBands.push_back({30, 41});

  const Case cases[] = {
      {"one run", {40, 41, 42}, {{40, 43}}},
      {"two runs far apart: the rows between stay", {10, 11, 300, 301}, {{10, 12}, {300, 302}}},
      {"first and last rows", {0, 351}, {{0, 1}, {351, 352}}},
      {"one row between two runs", {5, 6, 8}, {{5, 7}, {8, 9}}},
      {"sixteen bands at most: the last takes in the rest", alternate, alternateBands},
  };
  for (const Case& c : cases) {
    FormFixture f(60);
    f.Create();
    f.engine.onStep = [&f, &c](size_t count) {
      if (count != 2) return;
      for (int32_t row : c.changed)
        std::memset(f.engine.row0 + row * f.engine.direction * PageColumns * 3, 7, PageColumns * 3);
      f.peer.SetQuit(true);
    };
    f.form.Timer2Timer();
    // Two batches: the first turn draws the whole page, and the second turn draws every band in a
    // single request.
    ASSERT_EQ(f.platform.drawBatches, 2u) << c.name << ": the whole page, then the changed rows";
    ASSERT_EQ(f.platform.draws.size(), 1 + c.shown.size()) << c.name;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      const FakePlatform::DrawCall& draw = f.platform.draws[1 + i];
      // Each band spans the full 640 columns at x 0, shifted down 16 rows into the window.
      EXPECT_EQ((std::array{draw.x, draw.y, draw.width, draw.height}),
                (std::array{0, 16 + c.shown[i].top, 640, c.shown[i].bottom - c.shown[i].top}))
          << c.name << ", band " << i;
      // Every band begins on a changed row, including the sixteenth at row 30, so its first pixel
      // is the darkened 7.
      EXPECT_EQ(draw.Pixel(5, 0)[0], 7) << c.name << ", band " << i;
    }
  }
}

// At one turn a second, the loop waits a full second between the two turns. Exactly one capture
// must still happen, so the shadow timers keep running during the wait.
TEST(Pacing, TimersKeepTheirPaceWhileTheLoopWaits) {
  FormFixture f(1);  // one turn a second
  f.app.StartTimers();
  f.Create();
  f.RunTurns(2);
  // A second between the two turns: the shadow timers ran meanwhile.
  EXPECT_EQ(f.platform.captures.size(), 1u);
}

// Timer2 starts the main loop once, no earlier than 50 ms after the timers start. At 49 ms nothing
// steps. At 50 ms the loop runs until quit on the third step, and Timer2 is then off, so a later
// message pass never runs the loop again.
TEST(MainLoop, Timer2StartsItOnceAfter50Ms) {
  FormFixture f;
  f.app.StartTimers();
  const uint32_t start = f.platform.now;
  f.Create();
  f.engine.onStep = [&f](size_t count) {
    if (count == 3) f.peer.SetQuit(true);
  };
  f.platform.now = start + 49;
  f.app.ProcessMessages();
  EXPECT_TRUE(f.engine.steps.empty());
  f.platform.now = start + 50;
  f.app.ProcessMessages();
  ASSERT_EQ(f.engine.steps.size(), 3u);
  EXPECT_FALSE(f.form.Timer2.Enabled);
  f.platform.now += 1000;
  f.app.ProcessMessages();
  EXPECT_EQ(f.engine.steps.size(), 3u) << "never restarts";
}

// RunMainForm does the whole start-up, with no Create call. The first step runs at once, and its
// frame is drawn before the second step. The later ticks, 16 and 33 ms on, fit a schedule of
// floor(n × 1000 / 60) ms from the first turn, the same rule that puts turn 60 at exactly 1000 ms.
TEST(MainLoop, TheFirstFrameIsShownAsSoonAsTheWindowIs) {
  FormFixture f;
  const uint32_t start = f.platform.now;
  size_t drawsAtSecondStep = 0;
  f.engine.onStep = [&f, &drawsAtSecondStep](size_t count) {
    if (count == 2) drawsAtSecondStep = f.platform.PageDraws().size();
    if (count == 3) {
      f.peer.SetQuit(true);
      // Terminate lets RunMainForm return once the loop quits.
      f.app.Terminate();
    }
  };
  RunMainForm(f.platform, f.app, f.form);

  ASSERT_EQ(f.engine.steps.size(), 3u);
  EXPECT_EQ(f.engine.steps[0].tick, start) << "no timer interval waited for";
  EXPECT_EQ(drawsAtSecondStep, 1u) << "the first turn shows its frame";
  // The turns after it keep the pace of 60 a second from the first.
  EXPECT_EQ(f.engine.steps[1].tick, start + 16);
  EXPECT_EQ(f.engine.steps[2].tick, start + 33);
  EXPECT_TRUE(f.platform.escapePolls.empty()) << "the shadow timers' first tick is still ahead";
}

// A press queued before the first turn is handled in that turn's message step, ahead of its step,
// so the step already sees the left button flag, 2.
TEST(MainLoop, FirstTurnMayHandleMessagesBeforeItsStep) {
  FormFixture f;
  f.Create();
  f.platform.pointer = f.Screen(300, 100);
  f.platform.Soon([](WindowEvents& events) { events.MouseDown(MouseButton::Left, 300, 100); });
  f.RunTurns(1);
  EXPECT_EQ(f.engine.steps[0].buttons, 2);
}

// Escape at +200 ms stops the turns, but Run keeps handling window messages. The drag at +1000 ms
// moves the pointer by (30, 20), taking the window from (223, 65) to (253, 85). The press at +1500
// ms on the close spot ends the program.
TEST(MainLoop, EscapeFreezesThePageButTheWindowKeepsWorking) {
  FormFixture f;
  f.app.StartTimers();
  f.Create();
  f.platform.At(f.platform.now + 200, [&f](WindowEvents&) { f.platform.escapeDown = true; });
  f.app.StartTimers();
  // The message loop runs until the close spot is pressed, one second on.
  f.platform.At(f.platform.now + 1000, [&f](WindowEvents& events) {
    f.platform.pointer = f.Screen(100, 5);
    events.MouseDown(MouseButton::Left, 100, 5);
    f.platform.pointer = f.Screen(130, 25);
    events.MouseMove(130, 25);
  });
  f.platform.At(f.platform.now + 1500, [&f](WindowEvents& events) {
    f.platform.pointer = f.Screen(630, 5);
    events.MouseDown(MouseButton::Left, 630, 5);
  });
  f.app.Run();
  // Run ends at the close press, 1500 ms after the times were set, which gives back the starting
  // clock.
  const uint32_t start = f.platform.now - 1500;
  ASSERT_FALSE(f.engine.steps.empty());
  EXPECT_LT(f.engine.steps.back().tick - start, 300u) << "no turns after Escape";
  EXPECT_EQ(f.platform.position, (ScreenPoint{253, 85})) << "the title strip still drags";
  EXPECT_TRUE(f.app.Terminated()) << "the close spot still ends the program";
}

// A close request at +100 ms, arriving while Timer2Timer runs the loop, must set quit and
// terminate. At 16 to 17 ms a turn, ticks 0, 16, 33, 50, 66 and 83 all come first, so at least six
// steps run.
TEST(MainLoop, CloseRequestEndsTheLoopAndTheProgram) {
  FormFixture f;
  f.Create();
  f.platform.At(f.platform.now + 100, [](WindowEvents& events) { events.CloseRequested(); });
  f.form.Timer2Timer();
  EXPECT_TRUE(f.fields.FQuit);
  EXPECT_TRUE(f.app.Terminated());
  EXPECT_GE(f.engine.steps.size(), 6u);
}

}  // namespace
}  // namespace washi::testing
