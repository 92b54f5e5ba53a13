/*
 * Exercises the glyph-run side of the renderer. AddGlyphRun appends to GlyphRunList,
 * AdvanceGlyphFades steps each run's Fade and the FrameCounter once per frame, and DrawGlyphRuns
 * inks the runs and the blinking caret without advancing anything. Ink is taken from every channel
 * as level times strength, clamped at 0, so a level-1 pixel reveals the Fade it was drawn with.
 * Further cases cover the run count wrapping at 256, ClearGlyphRuns, the caret's blink and
 * clipping, and runs whose ink would lie outside the block buffer or its memo slot.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/renderer/renderer_fixture.h"

namespace washi::testing {
namespace {

// Position every test glyph is placed at through the fixture.
constexpr Position GlyphAt = 4096;

// The caret's left and right column colours. The caret is written over the page and not blended,
// so these come out exactly.
const std::vector<int> CaretLeft = {32, 64, 0};
const std::vector<int> CaretRight = {96, 64, 128};

// --- Fades -------------------------------------------------------------------

struct FadeCase {
  std::string name;
  uint8_t group;
  // Fade the run is added with, before the first advance.
  int16_t startFade;
  std::vector<uint8_t> hover;  // HoverGroup for each frame
  std::vector<int> fades;      // Fade after each frame (what that frame drew with)
};

std::vector<uint8_t> Repeat(uint8_t value, size_t count) {
  return std::vector<uint8_t>(count, value);
}

// Appends second to a copy of first, so a hover sequence can be built in phases.
std::vector<uint8_t> Then(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Inclusive at both ends: Range(-4, 16) holds 21 values.
std::vector<int> Range(int from, int to) {
  std::vector<int> values;
  for (int v = from; v <= to; ++v) values.push_back(v);
  return values;
}

std::vector<int> Join(std::vector<int> first, const std::vector<int>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(AdvanceGlyphFades, StepsAndPinsTheFadeOfEachRun) {
  // Group 0 rises by one per frame to 16 and stays there. Group 3 steps by one towards 8 from
  // either side, jumps to 16 while HoverGroup is 3, then falls by one per frame. Groups 15 and 16
  // sit at 16 from the first frame. A value above 16 is pinned to 16 before the step down resumes.
  const FadeCase cases[] = {
      // Delayed text: four frames unseen, strength 0 on the fifth, full on the 21st.
      {"group 0 from -5", 0, -5, Repeat(0, 22), Join(Range(-4, 16), {16})},
      {"group 0 ignores a hover of another group", 0, 13, Repeat(4, 5), {14, 15, 16, 16, 16}},
      {"choice settles down to half strength", 3, 12, Repeat(0, 6), {11, 10, 9, 8, 8, 8}},
      {"choice rises to half strength", 3, 5, Repeat(0, 5), {6, 7, 8, 8, 8}},
      {"choice under the pointer jumps to full and drops back",
       3,
       12,
       Then(Then(Repeat(0, 4), Repeat(3, 2)), Repeat(0, 3)),
       {11, 10, 9, 8, 16, 16, 15, 14, 13}},
      {"hovered choice shows at once even while delayed", 3, -9, {3, 0}, {16, 15}},
      {"another group's hover leaves the choice alone", 3, 8, Repeat(4, 3), {8, 8, 8}},
      {"group 15 is always full", 15, -7, Repeat(0, 3), {16, 16, 16}},
      {"group 16 is always full", 16, 0, Repeat(0, 3), {16, 16, 16}},
      {"above full strength drops to it", 3, 40, Repeat(0, 2), {16, 15}},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each frame needs both a hover value and an expected fade.
    ASSERT_EQ(c.hover.size(), c.fades.size());
    RendererFixture f;
    // Ink level 1 takes exactly the strength from every channel.
    const Position ink = f.PlaceGlyph(GlyphAt, SolidGlyph(2, 2, 1, 1));
    AddGlyphRun(*f.renderer, 100, 100, c.startFade, ink, c.group);
    for (size_t frame = 0; frame < c.fades.size(); ++frame) {
      // Refilling with white each frame lets the pixel show only this frame's ink.
      f.Fill(255);
      SetHoverGroup(*f.renderer, c.hover[frame]);
      f.AdvanceAndDrawGlyphRuns();
      const int fade = c.fades[frame];
      EXPECT_EQ(f.renderer->GlyphRunList[0].Fade, fade) << "frame " << frame + 1;
      // Level-1 ink takes exactly the fade from 255, so fade 11 reads as 244. A negative fade
      // draws nothing and leaves 255.
      const int expected = fade < 0 ? 255 : 255 - fade;
      EXPECT_EQ(f.Colour(100, 100), (std::vector<int>{expected, expected, expected}))
          << "frame " << frame + 1;
    }
  }
}

TEST(AdvanceGlyphFades, HoverRaisesOnlyTheGroupUnderThePointer) {
  RendererFixture f;
  const Position ink = f.PlaceGlyph(GlyphAt, SolidGlyph(2, 2, 1, 1));
  // Runs 0 and 2 share group 3 and jump to 16 under a hover of 3. Run 1 in group 4 keeps 8, so its
  // pixel reads 255 - 8 = 247.
  AddGlyphRun(*f.renderer, 10, 10, 8, ink, 3);
  AddGlyphRun(*f.renderer, 20, 10, 8, ink, 4);
  AddGlyphRun(*f.renderer, 30, 10, 8, ink, 3);
  SetHoverGroup(*f.renderer, 3);
  f.AdvanceAndDrawGlyphRuns();
  EXPECT_EQ(f.renderer->GlyphRunList[0].Fade, 16);
  EXPECT_EQ(f.renderer->GlyphRunList[1].Fade, 8);
  EXPECT_EQ(f.renderer->GlyphRunList[2].Fade, 16);
  EXPECT_EQ(f.Colour(20, 10), (std::vector<int>{247, 247, 247}));
}

TEST(DrawGlyphRuns, DrawsTheSameFrameAgainWithoutAdvancingAnything) {
  RendererFixture f;
  const Position ink = f.PlaceGlyph(GlyphAt, SolidGlyph(2, 2, 1, 1));
  AddGlyphRun(*f.renderer, 100, 100, 5, ink, 0);   // fading in
  AddGlyphRun(*f.renderer, 120, 100, 12, ink, 3);  // a choice settling down
  SetHoverGroup(*f.renderer, 0);
  SetCaret(*f.renderer, 200, 100);
  f.renderer->FrameCounter = 16;  // a frame the caret shows on
  // Three draws in a row must leave FrameCounter and both fades untouched and give the same
  // pixels: 255 - 5 = 250, 255 - 12 = 243, and the caret on at counter 16.
  for (int draw = 0; draw < 3; ++draw) {
    SCOPED_TRACE("draw " + std::to_string(draw + 1));
    f.Fill(255);
    DrawGlyphRuns(*f.renderer);
    EXPECT_EQ(f.renderer->FrameCounter, 16);
    EXPECT_EQ(f.renderer->GlyphRunList[0].Fade, 5);
    EXPECT_EQ(f.renderer->GlyphRunList[1].Fade, 12);
    EXPECT_EQ(f.Colour(100, 100), (std::vector<int>{250, 250, 250}));
    EXPECT_EQ(f.Colour(120, 100), (std::vector<int>{243, 243, 243}));
    EXPECT_EQ(f.Colour(200, 100), CaretLeft);
  }
}

TEST(AdvanceGlyphFades, AdvancesBeforeAnyFrameBufferIsAttached) {
  auto memory = std::make_unique<SceneMemory>();
  auto renderer = std::make_unique<Renderer>(memory.get());
  // No glyph is placed here; only the fade and the counter are checked.
  AddGlyphRun(*renderer, 10, 10, -2, BlockBase, 0);
  AdvanceGlyphFades(*renderer);
  AdvanceGlyphFades(*renderer);
  EXPECT_EQ(renderer->FrameCounter, 2);
  // Two advances take the fade from -2 to 0 and the counter from 0 to 2 with no buffer attached.
  EXPECT_EQ(renderer->GlyphRunList[0].Fade, 0);
  DrawGlyphRuns(*renderer);  // must not touch memory through a null Row0
}

// --- Ink ---------------------------------------------------------------------

TEST(DrawGlyphRuns, TakesInkTimesStrengthFromEveryChannel) {
  struct Case {
    int level;
    int16_t fade;
    uint8_t paper;
    int expected;
  };
  // Each case expects max(0, paper - level x strength). So 200 - 15 x 16 clamps to 0, 100 - 7 x 8
  // = 44 and 60 - 4 x 15 = 0. Strength 0 or level 0 leaves the paper as it was.
  const Case cases[] = {
      {15, 16, 255, 15},  // darkest ink at full strength: near black on white
      {15, 16, 200, 0},   // never below 0
      {1, 16, 255, 239}, {7, 8, 100, 44}, {15, 0, 255, 255}, {0, 16, 255, 255}, {4, 15, 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " fade " + std::to_string(c.fade));
    RendererFixture f;
    f.Fill(c.paper);
    const Position ink = f.PlaceGlyph(GlyphAt, SolidGlyph(2, 2, 1, static_cast<uint8_t>(c.level)));
    // Group 16 keeps full strength; use it only where the case asks for 16.
    AddGlyphRun(*f.renderer, 50, 60, static_cast<int16_t>(c.fade - 1), ink, c.fade == 16 ? 16 : 0);
    // Added one below the wanted strength, a single advance lands group 0 on it, e.g. 14 becomes
    // 15. Group 16 is at 16 after the advance whatever it started at.
    f.AdvanceAndDrawGlyphRuns();
    EXPECT_EQ(f.Colour(50, 60), (std::vector<int>{c.expected, c.expected, c.expected}));
    EXPECT_EQ(f.Colour(51, 60), (std::vector<int>{c.expected, c.expected, c.expected}));
  }
}

TEST(DrawGlyphRuns, ReadsInkRowByRowWithTheLowNibbleOnTheLeft) {
  RendererFixture f;
  GlyphSpec glyph;
  glyph.BytesPerRow = 2;
  glyph.Rows = 2;
  glyph.VerticalOffset = 5;  // first row 2 below the line
  glyph.Ink = {0x01, 0x00,   // row 0: pixel 0 at level 1
               0x00, 0x30};  // row 1: pixel 3 at level 3
  const Position ink = f.PlaceGlyph(GlyphAt, glyph);
  AddGlyphRun(*f.renderer, 200, 40, 15, ink, 16);
  f.AdvanceAndDrawGlyphRuns();
  // Only the two set nibbles ink, at (200, 42) and (203, 43). They are shaded 255 - 1 x 16 = 239
  // and 255 - 3 x 16 = 207.
  const std::vector<std::pair<int, int>> expected = {{200, 42}, {203, 43}};
  EXPECT_EQ(InkedPixels(f), expected);
  EXPECT_EQ(f.Colour(200, 42), (std::vector<int>{239, 239, 239}));
  EXPECT_EQ(f.Colour(203, 43), (std::vector<int>{207, 207, 207}));
}

TEST(DrawGlyphRuns, NeverInksRow320OrBelow) {
  struct Case {
    uint16_t y;
    uint8_t verticalOffset;
    uint8_t rows;
    int firstRow;  // -1: nothing drawn
    int lastRow;
  };
  // The expected first rows sit at y plus half the offset, rounded down: 312 + 4 / 2 = 314, 318 +
  // 3 / 2 = 319 and 0 + 255 / 2 = 127. Rows from 320 on are dropped, so rows 314..325 keep only
  // 314..319. A y of 65535 draws nothing rather than wrapping to the top.
  const Case cases[] = {
      {312, 4, 12, 314, 319}, {300, 0, 10, 300, 309}, {319, 0, 5, 319, 319}, {318, 3, 4, 319, 319},
      {320, 0, 5, -1, -1},    {0, 255, 2, 127, 128},  {65535, 0, 4, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("y " + std::to_string(c.y) + " v " + std::to_string(c.verticalOffset));
    RendererFixture f;
    const Position ink = f.PlaceGlyph(GlyphAt, SolidGlyph(2, 2, c.rows, 15, 0, c.verticalOffset));
    AddGlyphRun(*f.renderer, 300, c.y, 16, ink, 16);
    f.AdvanceAndDrawGlyphRuns();
    const auto inked = InkedPixels(f);
    if (c.firstRow < 0) {
      EXPECT_TRUE(inked.empty());
    } else {
      ASSERT_FALSE(inked.empty());
      EXPECT_EQ(inked.front().second, c.firstRow);
      EXPECT_EQ(inked.back().second, c.lastRow);
      // Two inked pixels per kept row.
      EXPECT_EQ(inked.size(), 2u * static_cast<size_t>(c.lastRow - c.firstRow + 1));
    }
  }
}

// --- The list ----------------------------------------------------------------

TEST(AddGlyphRun, WrapsTheCountSoThe256thRunEmptiesTheList) {
  RendererFixture f;
  const Position ink = f.PlaceGlyph(GlyphAt, SolidGlyph(2, 2, 1, 15));
  // 255 runs, two columns apart, bring RunCount to 255 and ink 510 pixels.
  for (int i = 0; i < 255; ++i) AddGlyphRun(*f.renderer, static_cast<uint16_t>(2 * i), 0, 16, ink, 16);
  EXPECT_EQ(f.renderer->RunCount, 255);
  f.AdvanceAndDrawGlyphRuns();
  EXPECT_EQ(InkedPixels(f).size(), 2u * 255u);
  f.Fill(255);
  // The 256th run is still written at index 255, but RunCount wraps to 0, so the list draws as
  // empty.
  AddGlyphRun(*f.renderer, 7, 9, -3, ink, 5);
  EXPECT_EQ(f.renderer->RunCount, 0);
  EXPECT_EQ(f.renderer->GlyphRunList[255].X, 7);
  EXPECT_EQ(f.renderer->GlyphRunList[255].Y, 9);
  EXPECT_EQ(f.renderer->GlyphRunList[255].Fade, -3);
  EXPECT_EQ(f.renderer->GlyphRunList[255].Bitmap, ink);
  EXPECT_EQ(f.renderer->GlyphRunList[255].Group, 5);
  f.AdvanceAndDrawGlyphRuns();
  EXPECT_TRUE(InkedPixels(f).empty());
}

TEST(ClearGlyphRuns, StartsAnEmptyList) {
  RendererFixture f;
  const Position ink = f.PlaceGlyph(GlyphAt, SolidGlyph(2, 2, 1, 15));
  // The run added before the clear must leave no ink; only the one at (20, 20) shows.
  AddGlyphRun(*f.renderer, 10, 10, 16, ink, 0);
  ClearGlyphRuns(*f.renderer);
  AddGlyphRun(*f.renderer, 20, 20, 16, ink, 0);
  f.AdvanceAndDrawGlyphRuns();
  const std::vector<std::pair<int, int>> expected = {{20, 20}, {21, 20}};
  EXPECT_EQ(InkedPixels(f), expected);
}

// --- Caret -------------------------------------------------------------------

TEST(DrawGlyphRuns, BlinksTheCaretSixteenFramesOnSixteenOff) {
  struct Case {
    uint16_t frame;  // FrameCounter after the frame advanced
    bool shown;
  };
  // The caret shows while FrameCounter / 16 is odd: 16..31 and 48..63 are on, 32..47 are off.
  // 65535 is on, since 65535 / 16 = 4095. The last case starts from 65535 and its advance wraps to
  // 0, which is off.
  const Case cases[] = {{1, false}, {15, false}, {16, true},  {31, true},    {32, false}, {47, false},
                        {48, true}, {63, true},  {64, false}, {65535, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame));
    RendererFixture f;
    SetCaret(*f.renderer, 100, 50);
    // Set one below, so the single advance lands on the case's frame; for frame 0 the start is
    // 65535.
    f.renderer->FrameCounter = static_cast<uint16_t>(c.frame - 1);
    f.AdvanceAndDrawGlyphRuns();
    EXPECT_EQ(f.renderer->FrameCounter, c.frame);
    // A shown caret is 2 x 16 = 32 pixels, the two columns checked below.
    EXPECT_EQ(InkedPixels(f).size(), c.shown ? 32u : 0u);
    if (c.shown) {
      for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(f.Colour(100, 50 + r), CaretLeft);
        EXPECT_EQ(f.Colour(101, 50 + r), CaretRight);
      }
    }
  }
}

TEST(DrawGlyphRuns, ShowsNoCaretAtColumnZeroWhateverItsRow) {
  RendererFixture f;
  SetCaret(*f.renderer, 0, 100);
  // 64 frames span two full blink cycles, yet a caret at column 0 never inks.
  for (int frame = 0; frame < 64; ++frame) f.AdvanceAndDrawGlyphRuns();
  EXPECT_TRUE(InkedPixels(f).empty());
}

TEST(DrawGlyphRuns, WritesTheCaretOverThePageAndInksGlyphsOverIt) {
  RendererFixture f;
  f.Fill(0);
  SetCaret(*f.renderer, 300, 200);
  // The advance takes 15 to 16, a frame on which the caret shows.
  f.renderer->FrameCounter = 15;
  f.AdvanceAndDrawGlyphRuns();
  EXPECT_EQ(f.Colour(300, 200), CaretLeft);  // not blended with the black below

  f.Fill(255);
  const Position ink = f.PlaceGlyph(GlyphAt, SolidGlyph(2, 2, 1, 1));
  AddGlyphRun(*f.renderer, 300, 200, 15, ink, 16);
  f.AdvanceAndDrawGlyphRuns();
  // Level-1 ink at strength 16 takes 16 from each caret channel, clamped at 0. So {32, 64, 0}
  // becomes {16, 48, 0} and {96, 64, 128} becomes {80, 48, 112}, which shows the glyphs go on
  // after the caret.
  EXPECT_EQ(f.Colour(300, 200), (std::vector<int>{16, 48, 0}));
  EXPECT_EQ(f.Colour(301, 200), (std::vector<int>{80, 48, 112}));
}

// --- Damaged or oversized data stays inside the frame and scene memory --------

class GlyphClipping : public ::testing::TestWithParam<RowOrder> {};

TEST_P(GlyphClipping, DropsColumnsRightOfThePage) {
  struct Case {
    uint16_t x;
    int firstColumn;  // -1: nothing drawn
  };
  // The glyph is cut at the right edge: x 632 keeps 8 columns, 636 keeps 4 and 639 keeps 1. At 640
  // and 65535 nothing is drawn rather than wrapping.
  const Case cases[] = {{632, 632}, {636, 636}, {639, 639}, {640, -1}, {65535, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("x " + std::to_string(c.x));
    RendererFixture f(GetParam());
    const Position ink = f.PlaceGlyph(GlyphAt, SolidGlyph(8, 8, 4, 15));
    AddGlyphRun(*f.renderer, c.x, 100, 16, ink, 16);
    f.AdvanceAndDrawGlyphRuns();
    const auto inked = InkedPixels(f);
    EXPECT_TRUE(f.GuardsIntact());
    if (c.firstColumn < 0) {
      EXPECT_TRUE(inked.empty());
      continue;
    }
    ASSERT_EQ(inked.size(), 4u * static_cast<size_t>(PageWidth - c.firstColumn));
    for (const auto& [x, y] : inked) {
      EXPECT_GE(x, c.firstColumn);
      EXPECT_TRUE(y >= 100 && y < 104) << y;
    }
  }
}

TEST_P(GlyphClipping, ClipsTheCaretAtThePageEdges) {
  struct Case {
    uint16_t x;
    uint16_t y;
    size_t pixels;
  };
  // The caret is 2 columns by 16 rows, clipped at the right and bottom. At 639 it keeps one column
  // of 16 pixels, at (639, 351) a single pixel, and at (620, 345) 2 x 7 = 14 pixels. At (65535,
  // 65535) it draws nothing.
  const Case cases[] = {{638, 336, 32}, {639, 100, 16}, {639, 351, 1}, {620, 345, 14}, {65535, 65535, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    RendererFixture f(GetParam());
    SetCaret(*f.renderer, c.x, c.y);
    f.renderer->FrameCounter = 15;
    f.AdvanceAndDrawGlyphRuns();
    EXPECT_EQ(InkedPixels(f).size(), c.pixels);
    EXPECT_TRUE(f.GuardsIntact());
  }
}

INSTANTIATE_TEST_SUITE_P(BothRowOrders, GlyphClipping,
                         ::testing::Values(RowOrder::TopDown, RowOrder::BottomUp));

TEST(DrawGlyphRuns, SkipsARunWhoseInkDoesNotLieWhollyInItsRegion) {
  struct Case {
    std::string name;
    Position bitmap;
    std::vector<uint8_t> header;  // bytes per row, rows, offset; ink bytes follow as 0xFF
    size_t inkBytes;
    bool drawn;
  };
  const Position slot0 = MemoSlotPosition(0);
  // The header takes 3 bytes and the ink follows, so a 2 x 2 glyph needs 7 bytes. Starting 7
  // before the buffer's end it fits exactly; 6 before, it overruns by one. A memo glyph is checked
  // against its own slot, so one crossing into the next slot is skipped.
  const Case cases[] = {
      {"ends exactly at the end of the block buffer", BlockBufferSize - 7, {2, 2, 0}, 4, true},
      {"one byte past the end of the block buffer", BlockBufferSize - 6, {2, 2, 0}, 3, false},
      {"header past the block buffer", BlockBufferSize - 2, {2, 2, 0}, 0, false},
      {"memo glyph filling its slot", slot0 + 3, {1, 253, 0}, 506, true},
      {"memo glyph reaching into the next slot", slot0 + 3, {20, 30, 0}, 506, false},
      {"no position", NoPosition, {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RendererFixture f;
    // Lay the bytes in the block buffer or the memo store, whichever holds the place.
    std::vector<uint8_t> bytes = c.header;
    // Ink bytes follow the header as 0xFF, so any run that is drawn inks.
    bytes.resize(c.header.size() + c.inkBytes, 0xFF);
    for (size_t i = 0; i < bytes.size(); ++i) {
      const Position at = c.bitmap + static_cast<Position>(i);
      if (at < BlockBufferSize) {
        f.memory->BlockBuffer[at] = bytes[i];
      } else {
        f.memory->MemoStore[at - MemoBase] = bytes[i];
      }
    }
    // The neighbouring slot holds ink that a faulty read would draw.
    std::fill_n(f.memory->MemoStore + MemoSlotSize, MemoSlotSize, 0xFF);
    AddGlyphRun(*f.renderer, 10, 10, 16, c.bitmap, 16);
    f.AdvanceAndDrawGlyphRuns();
    EXPECT_EQ(!InkedPixels(f).empty(), c.drawn);
    EXPECT_EQ(f.renderer->GlyphRunList[0].Fade, 16) << "the fade still advances";
  }
}

}  // namespace
}  // namespace washi::testing
