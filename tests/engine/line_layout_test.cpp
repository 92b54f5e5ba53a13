#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace washi {
namespace {

using testing::EngineFixture;
using Label = BlockWriter::Label;

constexpr uint8_t NoEnd = 2;    // break flag: may not end a line
constexpr uint8_t NoStart = 1;  // break flag: may not start a line

GlyphSpec LayoutGlyph(uint8_t advance, uint8_t rows = 24, uint8_t breakFlags = 0) {
  return SolidGlyph(advance, advance, rows, 15, breakFlags);
}

struct Layout : EngineFixture {
  BlockWriter writer;

  void Play(uint8_t mode = ModeNormal) {
    Start(writer);
    engine->EngineMode = mode;
    Run();
  }
  const Renderer& Render() const { return engine->Render; }
  std::vector<int> RunXs() const {
    std::vector<int> xs;
    for (int i = 0; i < Render().RunCount; ++i) xs.push_back(Render().GlyphRunList[i].X);
    return xs;
  }
  std::vector<int> RunYs() const {
    std::vector<int> ys;
    for (int i = 0; i < Render().RunCount; ++i) ys.push_back(Render().GlyphRunList[i].Y);
    return ys;
  }
};

// Flowing text breaks as soon as LineWidth + 32 exceeds 448: the glyph that
// made it exceed starts the next line.
struct FlowCase {
  uint8_t advance;
  int glyphsOnLine;  // the next glyph overflows
};

class FlowingBreak : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowingBreak, HappensAtTheGlyphThatOverflows) {
  const FlowCase& test = GetParam();
  for (int extra : {0, 1}) {
    Layout layout;
    const Label glyph = layout.writer.Glyph(LayoutGlyph(test.advance));
    for (int i = 0; i < test.glyphsOnLine + extra; ++i) layout.writer.GlyphRef(glyph);
    layout.writer.Op(OpStop);
    layout.Play();
    const Engine& e = *layout.engine;
    if (extra == 0) {
      EXPECT_EQ(layout.Render().RunCount, 0) << "the line is not full yet";
      EXPECT_EQ(e.PendingCount, test.glyphsOnLine);
      continue;
    }
    EXPECT_EQ(layout.Render().RunCount, test.glyphsOnLine);
    EXPECT_EQ(e.PendingCount, 1);
    EXPECT_EQ(e.LineStart, test.glyphsOnLine);
    EXPECT_EQ(e.LineWidth, 0);
    EXPECT_EQ(e.AlignMode, AlignFlow);
    EXPECT_EQ(e.PenY, 106 + 24 + 10);
    // Justified: the first glyph at the left edge, the last ending on x 592
    // up to the truncation of its pen position.
    const GlyphRun& last = layout.Render().GlyphRunList[test.glyphsOnLine - 1];
    EXPECT_EQ(layout.Render().GlyphRunList[0].X, 144);
    EXPECT_GE(last.X + test.advance, 591);
    EXPECT_LE(last.X + test.advance, 592);
  }
}

INSTANTIATE_TEST_SUITE_P(LineLayout, FlowingBreak,
                         ::testing::Values(FlowCase{20, 18}, FlowCase{30, 13}, FlowCase{100, 4}));

TEST(LineLayout, AJustifiedFlowingLineHasTheseExactPlaces) {
  Layout layout;
  const Label glyph = layout.writer.Glyph(LayoutGlyph(20));
  for (int i = 0; i < 19; ++i) layout.writer.GlyphRef(glyph);
  layout.writer.Op(OpStop);
  layout.Play();
  // 18 glyphs of 20: gap (448 - 360) * 256 / 17 = 1325 in 1/256 pixel.
  EXPECT_EQ(layout.engine->GapStep, 1325);
  const std::vector<int> xs = layout.RunXs();
  ASSERT_EQ(xs.size(), 18u);
  EXPECT_EQ(xs[1], 144 + (20 * 256 + 1325) / 256);
  EXPECT_EQ(xs[17], (144 * 256 + 17 * (20 * 256 + 1325)) / 256);
  EXPECT_EQ(xs[17], 571);
}

// The break rule moves one more item to the next line.
struct BreakRuleCase {
  const char* name;
  int flagged;  // index of the glyph with flags, -1 for none
  uint8_t flags;
  int onLine;
};

class BreakRule : public ::testing::TestWithParam<BreakRuleCase> {};

TEST_P(BreakRule, CarriesTheGlyphThatMayNotStandAtTheBreak) {
  // Glyphs of 30: the 14th (index 13) overflows.
  const BreakRuleCase& test = GetParam();
  Layout layout;
  const Label plain = layout.writer.Glyph(LayoutGlyph(30));
  const Label flagged = layout.writer.Glyph(LayoutGlyph(30, 24, test.flags));
  for (int i = 0; i < 14; ++i) layout.writer.GlyphRef(i == test.flagged ? flagged : plain);
  layout.writer.Op(OpStop);
  layout.Play();
  EXPECT_EQ(layout.Render().RunCount, test.onLine);
  EXPECT_EQ(layout.engine->PendingCount, 14 - test.onLine);
  EXPECT_EQ(layout.engine->LineStart, test.onLine);
}

INSTANTIATE_TEST_SUITE_P(LineLayout, BreakRule,
                         ::testing::Values(BreakRuleCase{"NoFlags", -1, 0, 13},
                                           BreakRuleCase{"OverflowingGlyphMayNotStart", 13, NoStart, 12},
                                           BreakRuleCase{"GlyphBeforeItMayNotEnd", 12, NoEnd, 12},
                                           BreakRuleCase{"OverflowingGlyphMayNotEnd", 13, NoEnd, 13},
                                           BreakRuleCase{"GlyphBeforeItMayNotStart", 12, NoStart, 13},
                                           BreakRuleCase{"EarlierGlyphMayNotEnd", 11, NoEnd, 13}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LineLayout, CarriedGlyphsStartTheNextLineWithoutCountingInItsWidth) {
  Layout layout;
  const Label plain = layout.writer.Glyph(LayoutGlyph(30));
  const Label noStart = layout.writer.Glyph(LayoutGlyph(30, 24, NoStart));
  for (int i = 0; i < 13; ++i) layout.writer.GlyphRef(plain);
  layout.writer.GlyphRef(noStart);
  layout.writer.Op(OpAlignLeft);
  layout.writer.Op(OpStop);
  layout.Play();
  // Line 1: 12 glyphs; line 2 (left aligned): the two carried glyphs.
  EXPECT_EQ(layout.Render().RunCount, 14);
  EXPECT_EQ(layout.RunXs()[12], 144);
  EXPECT_EQ(layout.RunXs()[13], 144 + 32);
  EXPECT_EQ(layout.RunYs()[12], 106 + 34);
  EXPECT_EQ(layout.engine->PendingCount, 0);
}

// Each alignment step places the pending line at once.
struct AlignCase {
  const char* name;
  uint8_t opcode;
  std::vector<int> xs;
};

class Alignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(Alignment, PlacesTheLineFromItsStart) {
  Layout layout;
  const Label glyph = layout.writer.Glyph(LayoutGlyph(20));
  for (int i = 0; i < 3; ++i) layout.writer.GlyphRef(glyph);
  layout.writer.Byte(GetParam().opcode);
  layout.writer.Op(OpStop);
  layout.Play();
  EXPECT_EQ(layout.RunXs(), GetParam().xs);
  EXPECT_EQ(layout.engine->AlignMode, AlignFlow);
  EXPECT_EQ(layout.engine->PendingCount, 0);
  EXPECT_EQ(layout.engine->LineStart, 3);
}

INSTANTIATE_TEST_SUITE_P(LineLayout, Alignment,
                         ::testing::Values(AlignCase{"Left", OpAlignLeft, {144, 166, 188}},
                                           // (448 - 60) * 256 / 2 per gap: the last glyph ends on 592.
                                           AlignCase{"Justify", OpAlignJustify, {144, 358, 572}},
                                           // 144 + (448 - 60 - 6) / 2
                                           AlignCase{"Centre", OpAlignCentre, {335, 357, 379}},
                                           // The gap after the last glyph ends on 592.
                                           AlignCase{"Right", OpAlignRight, {526, 548, 570}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LineLayout, AJustifiedLineOfOneGlyphStandsAtTheLeftEdge) {
  Layout layout;
  const Label glyph = layout.writer.Glyph(LayoutGlyph(20));
  layout.writer.GlyphRef(glyph);
  layout.writer.Op(OpAlignJustify);
  layout.writer.Op(OpStop);
  layout.Play();
  EXPECT_EQ(layout.RunXs(), std::vector<int>{144});
  EXPECT_EQ(layout.engine->GapStep, (448 - 20) * 256);
}

TEST(LineLayout, TwoAlignmentStepsInARowMakeEmptyLinesUntilAGlyphStandsAlone) {
  Layout layout;
  const Label glyph = layout.writer.Glyph(LayoutGlyph(20));
  layout.writer.GlyphRef(glyph);
  layout.writer.Op(OpAlignLeft);
  layout.writer.Op(OpAlignRight);  // an empty line; right alignment stays in force
  layout.writer.Op(OpNop);         // another
  layout.writer.GlyphRef(glyph);   // alone on its line, right aligned
  layout.writer.GlyphRef(glyph);   // flows
  layout.writer.Op(OpStop);
  layout.Play();
  const int secondLine = 106 + 24 + 10 + 8 + 8;
  EXPECT_EQ(layout.RunXs(), (std::vector<int>{144, 592 - 22}));
  EXPECT_EQ(layout.RunYs(), (std::vector<int>{106, secondLine}));
  EXPECT_EQ(layout.engine->PendingCount, 1);
  EXPECT_EQ(layout.engine->AlignMode, AlignFlow);
  EXPECT_EQ(layout.engine->PenY, secondLine + 34);
}

TEST(LineLayout, ALineOfSpacesOnlyAdvancesTenPixels) {
  Layout layout;
  layout.writer.Op(OpSpace);
  layout.writer.Op(OpSpace);
  layout.writer.Op(OpAlignLeft);
  layout.writer.Op(OpStop);
  layout.Play();
  EXPECT_EQ(layout.Render().RunCount, 0);
  EXPECT_EQ(layout.engine->PenY, 116);
}

TEST(LineLayout, RubyTextIsCentredAboveTheBaseGlyphs) {
  Layout layout;
  const Label base = layout.writer.Glyph(LayoutGlyph(20, 24));
  const Label ruby =
      layout.writer.Glyph(LayoutGlyph(10, 30));  // taller, but ruby does not count in the line height
  layout.writer.SetGroup(3);
  layout.writer.RubyText(std::vector<Label>{ruby, ruby});
  layout.writer.RubyBase(std::vector<Label>{base, base});
  layout.writer.Op(OpAlignLeft);
  layout.writer.Op(OpStop);
  layout.Play();
  // Base span 144..186 with its 2-pixel gaps; ruby text 22 wide, centred on
  // the middle of the span moved one gap right: 167 - 11.
  EXPECT_EQ(layout.RunXs(), (std::vector<int>{144, 166, 156, 167}));
  EXPECT_EQ(layout.RunYs(), (std::vector<int>{106, 106, 96, 96}));
  EXPECT_EQ(layout.engine->PenY, 106 + 24 + 10);
  EXPECT_EQ(layout.engine->LayoutList[0].HitX, UnplacedHit);
  const GlyphRun& text = layout.Render().GlyphRunList[2];
  EXPECT_EQ(text.Group, 3);
  EXPECT_EQ(text.Bitmap, layout.engine->RubyTextList[0].Glyph + 3);
}

TEST(LineLayout, GlyphRunsCarryTheGlyphsInkTheFadeAndTheGroupAndGetHitPoints) {
  Layout layout;
  const Label glyph = layout.writer.Glyph(LayoutGlyph(20, 17));
  layout.writer.SetGroup(4);
  layout.writer.GlyphRef(glyph);
  layout.writer.Op(OpAlignLeft);
  layout.writer.Op(OpStop);
  layout.Play();
  const GlyphRun& run = layout.Render().GlyphRunList[0];
  EXPECT_EQ(run.Bitmap, 3u);  // the record at offset 0, its ink part from byte 3
  EXPECT_EQ(run.Fade, 0);
  EXPECT_EQ(run.Group, 4);
  EXPECT_EQ(layout.engine->LayoutList[0].HitX, 144 + 10);
  EXPECT_EQ(layout.engine->LayoutList[0].HitY, 106 + 8);
  EXPECT_EQ(layout.engine->PenY, 106 + 17 + 10);
}

// Each line of a normal page fades in four frames after the one above it.
struct FadeCase {
  uint8_t mode;
  std::vector<int> fades;
};

class LineFades : public ::testing::TestWithParam<FadeCase> {};

TEST_P(LineFades, StepDownOnlyOnNormalPages) {
  Layout layout;
  const Label glyph = layout.writer.Glyph(LayoutGlyph(20));
  for (int line = 0; line < 3; ++line) {
    layout.writer.GlyphRef(glyph);
    layout.writer.Op(OpAlignLeft);
  }
  layout.writer.Op(OpStop);
  layout.Play(GetParam().mode);
  std::vector<int> fades;
  for (int i = 0; i < layout.Render().RunCount; ++i) fades.push_back(layout.Render().GlyphRunList[i].Fade);
  EXPECT_EQ(fades, GetParam().fades);
}

INSTANTIATE_TEST_SUITE_P(LineLayout, LineFades,
                         ::testing::Values(FadeCase{ModeNormal, {0, -4, -8}}, FadeCase{ModeMemo, {8, 8, 8}},
                                           FadeCase{ModeTimed, {0, 0, 0}}));

TEST(LineLayout, TheMemoMarkerPlacesTheCaretOnMemoPagesOnly) {
  struct Case {
    const char* name;
    uint8_t mode;
    int linesBefore;  // lines of 24-row glyphs above the memo line
    int caretY;       // 0: no caret
  };
  // The caret's row is a full 16-bit value: a memo line below row 255 keeps it.
  const Case cases[] = {
      {"memo page", ModeMemo, 0, 106},
      {"normal page", ModeNormal, 0, 0},
      {"memo line below row 255", ModeMemo, 5, 106 + 5 * 34},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint8_t mode = test.mode;
    Layout layout;
    const Label above = layout.writer.Glyph(LayoutGlyph(20));
    for (int line = 0; line < test.linesBefore; ++line) {
      layout.writer.GlyphRef(above);
      layout.writer.Op(OpAlignLeft);
    }
    layout.writer.Op(OpMemoPageA);
    layout.writer.Op(OpAlignLeft);
    layout.writer.Op(OpStop);
    layout.Start(layout.writer);
    Engine& e = *layout.engine;
    for (uint32_t slot = 0; slot < 2; ++slot) {
      e.Memory.MemoStore[slot * MemoSlotSize + 2] = 16;  // advance
      e.Memory.MemoStore[slot * MemoSlotSize + 4] = 12;  // rows
    }
    e.MemoCountA = 2;
    e.MemoIndex = 2;
    e.EngineMode = mode;
    layout.Run();
    const std::vector<int> xs = layout.RunXs();
    ASSERT_EQ(xs.size(), static_cast<size_t>(test.linesBefore + 2));
    EXPECT_EQ(std::vector<int>(xs.end() - 2, xs.end()), (std::vector<int>{144, 162}));
    EXPECT_EQ(layout.Render().GlyphRunList[test.linesBefore + 1].Bitmap, MemoSlotPosition(1) + 3);
    EXPECT_EQ(e.Render.CaretX, mode == ModeMemo ? 144 + 18 + 18 : 0);
    EXPECT_EQ(e.Render.CaretY, test.caretY);
  }
}

// A flowing line whose only pending item overflows: nothing of its own to
// place, whatever the item before it (placed, or left from an older page) says.
struct LoneItemCase {
  const char* name;
  bool lineBefore;
  uint8_t flagsBefore;
};

class LoneOverflowingItem : public ::testing::TestWithParam<LoneItemCase> {};

TEST_P(LoneOverflowingItem, StopsTheRunWithoutPlacingAnything) {
  const LoneItemCase& test = GetParam();
  Layout layout;
  const Label before = layout.writer.Glyph(LayoutGlyph(20, 24, test.flagsBefore));
  const Label wide = layout.writer.Glyph(LayoutGlyph(250));
  if (test.lineBefore) {
    layout.writer.GlyphRef(before);
    layout.writer.Op(OpAlignLeft);
  }
  layout.writer.RubyBase(std::vector<Label>{wide, wide});  // one item, 504 wide
  layout.writer.PlayTrack(1);                              // must not run
  layout.writer.Op(OpStop);
  layout.Start(layout.writer);
  // What an older page left at the end of the ring.
  layout.engine->LayoutList[255].BreakFlags = test.flagsBefore;
  layout.engine->LayoutList[255].Width = 99;
  layout.engine->LayoutList[255].Units = 1;
  layout.Run();

  const Engine& e = *layout.engine;
  EXPECT_NE(e.StopRun, 0);
  EXPECT_TRUE(layout.host.tracks.empty());
  EXPECT_EQ(layout.Render().RunCount, test.lineBefore ? 1 : 0);
  EXPECT_EQ(e.PendingCount, 1);
  EXPECT_EQ(e.LineStart, test.lineBefore ? 1 : 0);
  EXPECT_EQ(e.PenY, test.lineBefore ? 140 : 106);
  EXPECT_NE(e.EngineMode, ModeHalted);
}

INSTANTIATE_TEST_SUITE_P(LineLayout, LoneOverflowingItem,
                         ::testing::Values(LoneItemCase{"AfterALineEndingInAMayNotEnd", true, NoEnd},
                                           LoneItemCase{"AfterAPlainLine", true, 0},
                                           LoneItemCase{"FirstOnAPageAfterAStaleMayNotEnd", false, NoEnd},
                                           LoneItemCase{"FirstOnAPage", false, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LineLayout, ADueLineOfEmptyRubyGroupsStopsTheRun) {
  Layout layout;
  layout.writer.Op(OpRubyBase);
  layout.writer.Op(OpAlignLeft);
  layout.writer.PlayTrack(1);  // must not run
  layout.Play();
  EXPECT_NE(layout.engine->StopRun, 0);
  EXPECT_TRUE(layout.host.tracks.empty());
  EXPECT_EQ(layout.engine->PenY, 106);
}

}  // namespace
}  // namespace washi
