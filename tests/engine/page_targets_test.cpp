// The page's clickable items as the keyboard sees them: which groups a press
// can act on in each mode, in reading order, with a point that selects each
// one, and a point on bare paper.

#include "engine/page_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace washi {
namespace {

using testing::EngineFixture;

// An engine on a block of stops, its page set up by hand for each case.
struct HandMadePage : EngineFixture {
  // Eight OpStop ops make a block that only stops. The engine is started and stepped once before
  // its layout count, choices, mode and label table are reset, so each case begins with no items,
  // no labels and normal mode. The case then adds every item by hand.
  HandMadePage() {
    BlockWriter writer;
    for (int i = 0; i < 8; ++i) writer.Op(OpStop);
    Start(writer);
    Step();
    Engine& e = *engine;
    e.ItemCount = 0;
    e.ChoicesOpen = 0;
    e.EngineMode = ModeNormal;
    std::fill(std::begin(e.LabelTable), std::end(e.LabelTable), NoPosition);
  }
  // Each item is appended at LayoutList[ItemCount], which is then advanced. The item is first
  // reset to LayoutItem{} so that no field left from the engine's run leaks in. Only the kind,
  // group and hit point are set.
  void Place(uint8_t kind, uint8_t group, uint16_t x, uint16_t y) {
    LayoutItem& item = engine->LayoutList[engine->ItemCount++];
    item = LayoutItem{};
    item.Kind = kind;
    item.Group = group;
    item.HitX = x;
    item.HitY = y;
  }
  void Glyph(uint8_t group, uint16_t x, uint16_t y) { Place(KindGlyph, group, x, y); }
  // Lists the page's targets and keeps only each target's group, in the order listed, so a case
  // can compare one sequence of group numbers.
  std::vector<int> Groups() {
    PageTargets targets;
    ListPageTargets(*engine, targets);
    std::vector<int> groups;
    for (int32_t i = 0; i < targets.Count; ++i) groups.push_back(targets.Items[i].Group);
    return groups;
  }
};

TEST(PageTargets, WhichGroupsAPressActsOnInEachMode) {
  struct Case {
    const char* what;
    uint8_t mode;
    bool choicesOpen;
    std::vector<int> groups;
    bool pressContinues;
  };
  // Glyphs of groups 0, 2 (a label), 5 (no label), 10, 11, 12 to 16 and 17,
  // 18, written in that order.
  const Case kCases[] = {
      {"normal page without choices", ModeNormal, false, {}, true},
      {"normal page with choices: the labelled groups", ModeNormal, true, {2}, false},
      {"memo page: labels, delete, pages, storable glyphs",
       ModeMemo,
       false,
       {2, 12, 13, 14, 15, 16, 17, 18},
       false},
      {"timed page: any press goes to the click target", ModeTimed, true, {}, true},
      {"still page", ModeStill, true, {}, false},
      {"halted page", ModeHalted, true, {}, false},
  };
  // Every case gets a fresh page. Only group 2 has a label entry, which is why group 5 is missing
  // from the normal page with choices.
  for (const Case& c : kCases) {
    HandMadePage page;
    Engine& e = *page.engine;
    e.EngineMode = c.mode;
    // An open choice list is written as -1 and a closed one as 0.
    e.ChoicesOpen = c.choicesOpen ? -1 : 0;
    e.LabelTable[2] = 40;
    uint16_t x = 150;
    // The twelve glyphs are placed left to right on row 120, from x = 150 in steps of 30. The
    // first is at (150, 120) and the last at (150 + 11 × 30, 120), which is (480, 120).
    for (const int group : {0, 2, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18}) {
      page.Glyph(static_cast<uint8_t>(group), x, 120);
      x = static_cast<uint16_t>(x + 30);
    }
    EXPECT_EQ(page.Groups(), c.groups) << c.what;
    // PressContinues comes from a second listing of the same page. The table expects it true only
    // on a normal page without choices and on a timed page.
    PageTargets targets;
    ListPageTargets(e, targets);
    EXPECT_EQ(targets.PressContinues, c.pressContinues) << c.what;
  }
}

TEST(PageTargets, OneItemPerGroupAtItsFirstReachableGlyphInTheOrderWritten) {
  HandMadePage page;
  Engine& e = *page.engine;
  e.ChoicesOpen = -1;
  for (int g = 1; g <= 3; ++g) e.LabelTable[g] = 40;
  // Group 3 is written before groups 1 and 2, and the expectations keep it first, at (200, 110).
  page.Glyph(3, 200, 110);  // written first, though lower on the page order
  // A space item of group 1 comes before its glyphs but is not taken as its point: group 1 is
  // listed at its first glyph, (300, 150).
  page.Place(KindSpace, 1, 10, 10);
  page.Glyph(1, 300, 150);
  page.Glyph(1, 320, 150);
  page.Glyph(2, 500, 400);  // not on the page: no point selects it there
  // Group 2's first glyph is passed over, so its second glyph, at (150, 200), becomes its point.
  page.Glyph(2, 150, 200);
  page.Glyph(1, UnplacedHit, UnplacedHit);
  PageTargets targets;
  ListPageTargets(e, targets);
  // Three labelled groups give exactly three items. The unplaced glyph of group 1 adds none.
  ASSERT_EQ(targets.Count, 3);
  EXPECT_EQ((std::vector<int>{targets.Items[0].Group, targets.Items[0].X, targets.Items[0].Y}),
            (std::vector<int>{3, 200, 110}));
  EXPECT_EQ((std::vector<int>{targets.Items[1].Group, targets.Items[1].X, targets.Items[1].Y}),
            (std::vector<int>{1, 300, 150}));
  EXPECT_EQ((std::vector<int>{targets.Items[2].Group, targets.Items[2].X, targets.Items[2].Y}),
            (std::vector<int>{2, 150, 200}));
}

TEST(PageTargets, APointThatAnEarlierGlyphOwnsIsNotUsed) {
  HandMadePage page;
  Engine& e = *page.engine;
  e.ChoicesOpen = -1;
  e.LabelTable[1] = 40;
  e.LabelTable[2] = 41;
  page.Glyph(1, 200, 120);
  page.Glyph(2, 200, 120);  // the same point: a press there takes group 1
  page.Glyph(2, 230, 120);
  page.Glyph(1, 639, 351);  // group 1 already listed; this corner would be held back anyway
  // Group 2's first glyph shares (200, 120) with group 1's earlier glyph, so group 2 is listed at
  // its second glyph instead.
  EXPECT_EQ(page.Groups(), (std::vector<int>{1, 2}));
  PageTargets targets;
  ListPageTargets(e, targets);
  EXPECT_EQ(targets.Items[1].X, 230);

  // A fresh page holds one labelled glyph at (639, 351). It gives no target at all, because that
  // point is held back.
  HandMadePage corner;
  corner.engine->ChoicesOpen = -1;
  corner.engine->LabelTable[4] = 40;
  corner.Glyph(4, 639, 351);
  EXPECT_TRUE(corner.Groups().empty()) << "a press at the page's last pixel is held back";
}

TEST(PageTargets, BarePaperLiesBeyondTheHitDistanceOfEveryGlyph) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, uint16_t>> glyphs;
  };
  // One glyph sits near each of the four corners of the page.
  std::vector<std::pair<uint16_t, uint16_t>> everyCorner = {{5, 5}, {5, 340}, {630, 5}, {630, 340}};
  std::vector<std::pair<uint16_t, uint16_t>> band;
  // Two rows of 32 glyphs, one every 20 pixels from x = 0 to x = 620, run along y = 10 and y =
  // 340.
  for (uint16_t x = 0; x < 640; x += 20) band.emplace_back(x, 10);
  for (uint16_t x = 0; x < 640; x += 20) band.emplace_back(x, 340);
  const Case kCases[] = {
      {"an empty page", {}},
      {"text in the middle", {{150, 120}, {180, 120}, {210, 150}}},
      {"a glyph in every corner", everyCorner},
      {"rows of glyphs along the top and the bottom", band},
  };
  for (const Case& c : kCases) {
    HandMadePage page;
    for (const auto& [x, y] : c.glyphs) page.Glyph(0, x, y);
    PageTargets targets;
    ListPageTargets(*page.engine, targets);
    // The paper point must never be the held-back point (639, 351).
    EXPECT_FALSE(targets.PaperX == 639 && targets.PaperY == 351) << c.what;
    for (const auto& [x, y] : c.glyphs) {
      // The distance is measured as |dx| + |dy|. For a glyph at (150, 120), a paper point at (150,
      // 144) is at distance 24, the nearest that passes.
      const int distance = std::abs(targets.PaperX - x) + std::abs(targets.PaperY - y);
      EXPECT_GE(distance, 24) << c.what << ": (" << targets.PaperX << ", " << targets.PaperY << ")";
    }
  }
}

// The listing takes Block from LoadedBlock and Start from PageStart, whatever the page holds.
TEST(PageTargets, TheIdentityIsTheBlockAndTheRunsStart) {
  HandMadePage page;
  Engine& e = *page.engine;
  e.LoadedBlock = 7;
  e.PageStart = 1234;
  PageTargets targets;
  ListPageTargets(e, targets);
  EXPECT_EQ(targets.Block, 7);
  EXPECT_EQ(targets.Start, 1234u);
}

// On a laid-out page, a press at an item's point does what a click on that
// item does, and a press on the bare paper point selects nothing.
TEST(PageTargets, APressAtAListedPointFollowsThatChoice) {
  // The block jumps over a 24-pixel glyph record to two choices. Each choice has four glyphs
  // followed by a left-aligned line break, and then the page stops. Each choice's target is a bare
  // stop.
  BlockWriter writer;
  const auto start = writer.NewLabel();
  const auto first = writer.NewLabel();
  const auto second = writer.NewLabel();
  writer.Jump(start);
  const auto glyph = writer.Glyph(SolidGlyph(24, 24, 24));
  writer.Bind(start);
  writer.Choice(first);
  for (int i = 0; i < 4; ++i) writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Choice(second);
  for (int i = 0; i < 4; ++i) writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  // The offset is read before Bind, so it is where the label lands. A click on that choice should
  // make this offset the new PageStart.
  const Position firstOffset = writer.Offset();
  writer.Bind(first);
  writer.Op(OpStop);
  const Position secondOffset = writer.Offset();
  writer.Bind(second);
  writer.Op(OpStop);
  const std::vector<uint8_t> block = writer.Finish();

  // Each choice gets its own fresh engine, because a click moves the page on.
  for (const int wanted : {0, 1}) {
    EngineFixture fixture;
    fixture.Start(block);
    fixture.Step();
    PageTargets targets;
    ListPageTargets(*fixture.engine, targets);
    // With the choices open, a press does not continue the page.
    ASSERT_EQ(targets.Count, 2);
    EXPECT_FALSE(targets.PressContinues);
    fixture.Click(targets.Items[wanted].X, targets.Items[wanted].Y);
    EXPECT_EQ(fixture.engine->PageStart, wanted == 0 ? firstOffset : secondOffset);
  }

  // A third fresh engine is clicked at the paper point. The page start must stay put while the
  // pending click is still used up.
  EngineFixture fixture;
  fixture.Start(block);
  fixture.Step();
  PageTargets targets;
  ListPageTargets(*fixture.engine, targets);
  const Position before = fixture.engine->PageStart;
  fixture.Click(targets.PaperX, targets.PaperY);
  EXPECT_EQ(fixture.engine->PageStart, before) << "bare paper selects no choice";
  EXPECT_EQ(fixture.engine->ClickPending, 0) << "the click is spent";
}

}  // namespace
}  // namespace washi
