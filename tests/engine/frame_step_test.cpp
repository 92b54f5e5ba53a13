/*
 * Drives StepFrame one frame at a time and checks each part of its work: adding elapsed ticks,
 * finding the glyph under the pointer, taking or holding a button press, acting on a click
 * according to the mode, editing the memo store, continuing after a timed wait, and drawing. Most
 * cases build a StoppedEngine, whose block of OpStop bytes makes any script run end after one
 * byte. They then set engine registers directly and read ScriptPos, ClickPending, HoverGroup and
 * FrameCounter afterwards. A few cases write a real page with BlockWriter so the layout itself
 * places the glyphs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace washi {
namespace {

using testing::EngineFixture;

// Most cases run on a block of OpStop bytes: a run started at offset k stops
// at once with ScriptPos at k + 1, so ScriptPos afterwards tells whether the
// frame step ran the script, from where, and how often.
constexpr uint32_t StopChainLength = 64;
// Continue lies inside the stop chain, so a run from it stops at 41. NotRun equals it because a
// frame that runs nothing leaves ScriptPos where StoppedEngine put it.
constexpr Position Continue = 40;  // where a plain continue resumes
constexpr Position NotRun = Continue;
constexpr Position RanFrom(Position start) {
  return start + 1;
}

// Offsets into a block made by StopChainScene: glyph is where the glyph record starts, memoPage
// where the page that refers to that glyph starts.
struct Scene {
  std::vector<uint8_t> block;
  Position glyph = 0;     // a 12 x 10 glyph record after the stops
  Position memoPage = 0;  // a page that lists one storable glyph (group 17)
};

Scene StopChainScene() {
  BlockWriter writer;
  // Sixty-four one-byte stops fill offsets 0..63, so the glyph record starts at 64 and no run
  // started below 64 ever reaches it.
  for (uint32_t i = 0; i < StopChainLength; ++i) writer.Op(OpStop);
  Scene scene;
  scene.glyph = writer.Offset();
  const auto glyph = writer.Glyph(SolidGlyph(12, 12, 10, 9));
  scene.memoPage = writer.Offset();
  // Group 17 is one of the memo groups that store a glyph, so this page's glyph is storable in
  // memo mode.
  writer.SetGroup(17);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  scene.block = writer.Finish();
  return scene;
}

// An engine that has taken its first frame and sits still, ready for the
// registers of one case.
struct StoppedEngine : EngineFixture {
  Scene scene = StopChainScene();

  StoppedEngine() {
    // Start leaves a click pending, so the first Step runs block 0 from offset 0 and stops at
    // once. That Step also sets LastTick, so every later StepWith adds 16 ms.
    Start(scene.block);
    Step();
    Engine& e = *engine;
    // Both positions move to 40, and the click and the item list are cleared, so each case starts
    // from the same idle state.
    e.ScriptPos = Continue;
    e.PageStart = Continue;
    e.ClickPending = 0;
    e.ItemCount = 0;
  }

  // Puts a glyph item with its hit point at list index `index`.
  void PlaceGlyph(int index, uint16_t hitX, uint16_t hitY, uint8_t group, uint8_t kind = KindGlyph) {
    LayoutItem& item = engine->LayoutList[index];
    // Clearing the item drops fields from any earlier placement. ItemCount only grows here, so a
    // lower count must be set by hand, as OnlyItemsBelowItemCountAreSearched does.
    item = LayoutItem{};
    item.Glyph = scene.glyph;
    item.Kind = kind;
    item.Group = group;
    item.Units = 1;
    item.Width = 12;
    item.HitX = hitX;
    item.HitY = hitY;
    engine->ItemCount = std::max(engine->ItemCount, index + 1);
  }

  // buttons is passed by reference because StepFrame clears the bits it takes and leaves a held
  // press in place. Callers read it back afterwards.
  void StepWith(int16_t x, int16_t y, uint8_t& buttons) {
    StepFrame(*engine, x, y, buttons, tick);
    tick += 16;
  }
};

TEST(FrameStepTime, FirstCallAddsNothingAndRunsBlockZeroAsIfClicked) {
  EngineFixture fixture;
  BlockWriter writer;
  writer.Op(OpNop);
  writer.Op(OpStop);
  fixture.Start(writer);
  ASSERT_NE(fixture.engine->ClickPending, 0);
  // LastTick is still 0 after InitEngine, which the frame step reads as no earlier frame. So the
  // tick of 777 is stored and no time is added.
  fixture.tick = 777;
  fixture.Step();
  EXPECT_EQ(fixture.engine->ElapsedMs, 0u);
  EXPECT_EQ(fixture.engine->LastTick, 777u);
  // Block 0 is OpNop at 0 and OpStop at 1. The pending click ran it from 0, and the stop left
  // ScriptPos at 2.
  EXPECT_EQ(fixture.engine->ScriptPos, 2u);
  EXPECT_EQ(fixture.engine->ClickPending, 0);
}

TEST(FrameStepTime, ElapsedTimeIsTheUnsignedTickDifference) {
  struct Case {
    uint32_t lastTick, tick, elapsedBefore, elapsedAfter;
  };
  // Each row is an unsigned 32-bit subtraction: 0x10 - 0xFFFFFFF0 wraps to 0x20, and 4 - 5 wraps
  // to 0xFFFFFFFF.
  const Case cases[] = {
      {1000, 1016, 0, 16},    {1000, 1000, 7, 7}, {0xFFFFFFF0u, 0x10, 100, 100 + 0x20},  // the clock wraps
      {5, 4, 0, 0xFFFFFFFFu},  // a clock running back counts as a long wait
      {0, 123456, 50, 50},     // no frame yet: the first call adds nothing
  };
  for (const Case& test : cases) {
    StoppedEngine fixture;
    // Still mode runs no script, so only the time registers change.
    fixture.engine->EngineMode = ModeStill;
    fixture.engine->LastTick = test.lastTick;
    fixture.engine->ElapsedMs = test.elapsedBefore;
    uint8_t buttons = 0;
    StepFrame(*fixture.engine, 0, 0, buttons, test.tick);
    EXPECT_EQ(fixture.engine->ElapsedMs, test.elapsedAfter) << test.lastTick << " -> " << test.tick;
    EXPECT_EQ(fixture.engine->LastTick, test.tick);
  }
}

TEST(FrameStepHover, NearestGlyphWithinTheHitDistanceSetsTheHoverGroup) {
  struct Glyph {
    uint16_t hitX, hitY;
    uint8_t group;
    uint8_t kind;
  };
  struct Case {
    const char* what;
    std::vector<Glyph> glyphs;
    int16_t x, y;
    uint8_t hover;
  };
  // The distance is the sum of the x and y differences, and a glyph counts only below 24. From
  // (100,100), the point (112,112) is 12 + 12 = 24 and misses, while (111,88) is 11 + 12 = 23 and
  // hits. Equal distances keep the item at the lower list index. The pointer is clamped to 0..639
  // by 0..351 before measuring.
  const Case cases[] = {
      {"on the hit point", {{100, 100, 3, KindGlyph}}, 100, 100, 3},
      {"distance 23 below", {{100, 100, 3, KindGlyph}}, 100, 123, 3},
      {"distance 24 below", {{100, 100, 3, KindGlyph}}, 100, 124, 0},
      {"distance 23 to the left", {{100, 100, 3, KindGlyph}}, 77, 100, 3},
      {"distance 24 diagonally", {{100, 100, 3, KindGlyph}}, 112, 112, 0},
      {"distance 23 diagonally", {{100, 100, 3, KindGlyph}}, 111, 88, 3},
      {"tie: the lower index wins", {{100, 100, 4, KindGlyph}, {120, 100, 5, KindGlyph}}, 110, 100, 4},
      {"tie the other way round", {{120, 100, 5, KindGlyph}, {100, 100, 4, KindGlyph}}, 110, 100, 5},
      {"the nearer one wins over the lower index",
       {{100, 100, 4, KindGlyph}, {108, 100, 5, KindGlyph}},
       106,
       100,
       5},
      {"spaces never count", {{100, 100, 6, KindSpace}}, 100, 100, 0},
      {"ruby groups never count", {{100, 100, 6, KindRuby}}, 100, 100, 0},
      {"memo markers never count", {{100, 100, 6, KindMemoMarker}}, 100, 100, 0},
      {"a space on top does not hide the glyph",
       {{100, 100, 6, KindSpace}, {105, 100, 7, KindGlyph}},
       100,
       100,
       7},
      {"group 0 is no hover", {{100, 100, 0, KindGlyph}}, 100, 100, 0},
      {"unplaced glyphs never match", {{UnplacedHit, UnplacedHit, 8, KindGlyph}}, 639, 351, 0},
      {"left of the page clamps to x 0", {{0, 50, 9, KindGlyph}}, -300, 50, 9},
      {"above the page clamps to y 0", {{50, 0, 9, KindGlyph}}, 50, -32768, 9},
      {"right of the page clamps to x 639", {{639, 50, 9, KindGlyph}}, 32767, 50, 9},
      {"below the page clamps to y 351", {{50, 351, 9, KindGlyph}}, 50, 1000, 9},
      {"hit points are unsigned: 65535 is far away", {{0xFFFF, 0, 9, KindGlyph}}, 0, 0, 0},
  };
  for (const Case& test : cases) {
    StoppedEngine fixture;
    fixture.engine->EngineMode = ModeStill;
    for (size_t i = 0; i < test.glyphs.size(); ++i) {
      const Glyph& glyph = test.glyphs[i];
      // Glyphs go in at list indices 0, 1, ... in case order, which is what decides ties.
      fixture.PlaceGlyph(static_cast<int>(i), glyph.hitX, glyph.hitY, glyph.group, glyph.kind);
    }
    uint8_t buttons = 0;
    fixture.StepWith(test.x, test.y, buttons);
    // HoverGroup is 0 both when nothing is near and when the nearest glyph has group 0.
    EXPECT_EQ(fixture.engine->Render.HoverGroup, test.hover) << test.what;
  }
}

TEST(FrameStepHover, OnlyItemsBelowItemCountAreSearched) {
  StoppedEngine fixture;
  fixture.engine->EngineMode = ModeStill;
  fixture.PlaceGlyph(0, 300, 300, 2);
  fixture.PlaceGlyph(1, 100, 100, 3);  // left over from a longer page
  // The stale item at index 1 sits right under the pointer. With ItemCount 1 only item 0 is
  // searched, and at (300,300) it is 200 + 200 = 400 away.
  fixture.engine->ItemCount = 1;
  uint8_t buttons = 0;
  fixture.StepWith(100, 100, buttons);
  EXPECT_EQ(fixture.engine->Render.HoverGroup, 0);
}

TEST(FrameStepButtons, PressesBecomeClicksAndAreConsumed) {
  struct Case {
    const char* what;
    uint8_t buttons;
    int16_t x, y;
    uint8_t buttonsAfter;
    Position scriptPos;
    bool drawn;
  };
  // Here 2 is a left press, 1 a right press, and 3 is taken as a left press. A press with the
  // pointer on (639,351), or past it as at (5000,900) or (700,400), stays in buttons, and the
  // frame is neither run nor drawn. A position one pixel to the left is taken as usual.
  const Case cases[] = {
      {"no press", 0, 10, 10, 0, NotRun, true},
      {"left press continues", 2, 10, 10, 0, RanFrom(Continue), true},
      {"middle press acts as the left", 3, 10, 10, 0, RanFrom(Continue), true},
      {"right press alone is only consumed", 1, 10, 10, 0, NotRun, true},
      {"left press at the bottom-right pixel waits", 2, 639, 351, 2, NotRun, false},
      {"left press beyond the corner waits", 2, 5000, 900, 2, NotRun, false},
      {"right press at the corner waits too", 1, 639, 351, 1, NotRun, false},
      {"middle press at the corner waits", 3, 700, 400, 3, NotRun, false},
      {"no press at the corner draws as usual", 0, 639, 351, 0, NotRun, true},
      {"left press beside the corner is taken", 2, 638, 351, 0, RanFrom(Continue), true},
  };
  for (const Case& test : cases) {
    StoppedEngine fixture;
    // FrameCounter moves on only when a frame is drawn, so it tells whether this step drew the
    // page.
    const uint16_t framesBefore = fixture.engine->Render.FrameCounter;
    uint8_t buttons = test.buttons;
    fixture.StepWith(test.x, test.y, buttons);
    EXPECT_EQ(buttons, test.buttonsAfter) << test.what;
    EXPECT_EQ(fixture.engine->ScriptPos, test.scriptPos) << test.what;
    EXPECT_EQ(fixture.engine->Render.FrameCounter, framesBefore + (test.drawn ? 1 : 0)) << test.what;
  }
}

TEST(FrameStepButtons, APressHeldAtTheCornerFreezesThePageAndIsTakenWhereThePointerMovesNext) {
  StoppedEngine fixture;
  Engine& e = *fixture.engine;
  e.ChoicesOpen = -1;
  // Choices are open and label 4 leads to offset 20. So a press taken over the group-4 glyph at
  // (200,200) runs from 20 and stops at 21.
  e.LabelTable[4] = 20;
  fixture.PlaceGlyph(0, 200, 200, 4);
  const uint16_t framesBefore = e.Render.FrameCounter;
  uint8_t buttons = 2;
  for (int i = 0; i < 3; ++i) fixture.StepWith(639, 351, buttons);
  EXPECT_EQ(e.Render.FrameCounter, framesBefore);
  EXPECT_EQ(buttons, 2);
  // 48 is three steps of 16 ms, counted from the LastTick set in StoppedEngine's constructor.
  EXPECT_EQ(e.ElapsedMs, 48u) << "time still counts while the page is frozen";
  fixture.StepWith(200, 200, buttons);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(e.ScriptPos, RanFrom(20)) << "the press is handled at the new position";
}

// What one click does in each mode, with one glyph of group `group` under the
// pointer (or none). Labels 1..9 lead to offset 10 + group; the click target
// is offset 30.
struct ClickCase {
  const char* what;
  uint8_t mode;
  bool choicesOpen;
  int group;  // -1: no glyph under the pointer
  Position scriptPos;
  bool stillPending;
};

TEST(FrameStepClick, EachModeHandlesAClickAsItShould) {
  const ClickCase cases[] = {
      {"normal without choices: continue, glyph or not", ModeNormal, false, -1, RanFrom(Continue), false},
      {"normal without choices, on a choice glyph", ModeNormal, false, 2, RanFrom(Continue), false},
      {"normal with choices: follow the label", ModeNormal, true, 2, RanFrom(12), false},
      {"normal with choices: label 9", ModeNormal, true, 9, RanFrom(19), false},
      {"normal with choices: group 0 spends the click", ModeNormal, true, 0, NotRun, false},
      {"normal with choices: group 10 spends the click", ModeNormal, true, 10, NotRun, false},
      {"normal with choices: group 17 spends the click", ModeNormal, true, 17, NotRun, false},
      {"normal with choices: nothing under the pointer", ModeNormal, true, -1, NotRun, false},
      {"timed: the click target", ModeTimed, false, -1, RanFrom(30), false},
      {"timed: the click target, also on a choice", ModeTimed, true, 2, RanFrom(30), false},
      {"memo: a label group follows its label", ModeMemo, false, 3, RanFrom(13), false},
      {"memo: group 0 does nothing", ModeMemo, false, 0, NotRun, false},
      {"memo: group 10 does nothing", ModeMemo, false, 10, NotRun, false},
      {"memo: group 11 does nothing", ModeMemo, false, 11, NotRun, false},
      {"memo: nothing under the pointer", ModeMemo, false, -1, NotRun, false},
      {"still: the click stays pending", ModeStill, false, -1, NotRun, true},
      {"still, on a choice", ModeStill, true, 2, NotRun, true},
      {"halted: the click stays pending", ModeHalted, true, 2, NotRun, true},
  };
  for (const ClickCase& test : cases) {
    StoppedEngine fixture;
    Engine& e = *fixture.engine;
    e.EngineMode = test.mode;
    e.ChoicesOpen = test.choicesOpen ? -1 : 0;
    for (int g = 1; g <= 9; ++g) e.LabelTable[g] = static_cast<Position>(10 + g);
    e.ClickTarget = 30;
    // The hit point (200,150) is 5 + 10 = 15 from the pointer at (205,160), inside the hit
    // distance. A choice of group 2 follows label 2 to offset 12 and stops at 13.
    if (test.group >= 0) fixture.PlaceGlyph(0, 200, 150, static_cast<uint8_t>(test.group));
    // The caret is made nonzero first, so the check below sees the click clear it. This holds in
    // every mode, including those that keep the click pending.
    e.Render.CaretX = 300;
    e.Render.CaretY = 40;
    uint8_t buttons = 2;
    fixture.StepWith(205, 160, buttons);
    EXPECT_EQ(e.ScriptPos, test.scriptPos) << test.what;
    EXPECT_EQ(e.ClickPending != 0, test.stillPending) << test.what;
    EXPECT_EQ(e.Render.CaretX, 0) << test.what << ": a pending click hides the caret";
  }
}

TEST(FrameStepClick, PositionsThatWereNeverSetStartNothing) {
  struct Case {
    const char* what;
    uint8_t mode;
    int group;
  };
  const Case cases[] = {
      {"timed page before any click target", ModeTimed, -1},
      {"choice whose label this page never wrote", ModeNormal, 5},
      {"memo-page choice whose label was never written", ModeMemo, 5},
  };
  for (const Case& test : cases) {
    StoppedEngine fixture;
    Engine& e = *fixture.engine;
    e.EngineMode = test.mode;
    e.ChoicesOpen = -1;
    // NoPosition marks a click target or label never written. A click leading there is spent
    // without a run, and the mode stays as it was.
    e.ClickTarget = NoPosition;
    std::fill(std::begin(e.LabelTable), std::end(e.LabelTable), NoPosition);
    e.LabelTable[1] = 11;
    if (test.group >= 0) fixture.PlaceGlyph(0, 100, 100, static_cast<uint8_t>(test.group));
    uint8_t buttons = 2;
    fixture.StepWith(100, 100, buttons);
    EXPECT_EQ(e.ScriptPos, NotRun) << test.what;
    EXPECT_EQ(e.ClickPending, 0) << test.what << ": the click is spent";
    EXPECT_EQ(e.EngineMode, test.mode) << test.what;
  }
}

TEST(FrameStepClick, AClickRunsTheScriptOnceEvenWhenTheWaitHasRunOut) {
  struct Case {
    const char* what;
    uint8_t mode;
    Position scriptPos;
  };
  const Case cases[] = {
      {"normal page with a wait", ModeNormal, RanFrom(Continue)},
      {"timed page", ModeTimed, RanFrom(30)},
  };
  for (const Case& test : cases) {
    StoppedEngine fixture;
    Engine& e = *fixture.engine;
    e.EngineMode = test.mode;
    e.ClickTarget = 30;
    // The 5 ms wait is long past, yet the click's run is the only one. A second run would have
    // started at 41 or 31 and stopped at 42 or 32.
    e.WaitTime = 5;
    e.ElapsedMs = 1000;
    uint8_t buttons = 2;
    fixture.StepWith(10, 10, buttons);
    EXPECT_EQ(e.ScriptPos, test.scriptPos) << test.what;
  }
}

TEST(FrameStepMemo, MemoGroupsEditTheStoreAndRebuildThePage) {
  struct Case {
    const char* what;
    uint8_t group;
    uint32_t countA, countB, index;  // before
    uint32_t countAAfter, countBAfter, indexAfter;
    int storedSlot;  // -1: nothing stored
  };
  // In the storing rows the glyph goes to the slot numbered by the index before the click, and the
  // index then moves on by one. For example, index 2 fills slot 2 and becomes 3 while count A goes
  // from 2 to 3. Index 5 fills slot 5 and becomes 6 while count B goes from 1 to 2.
  const Case cases[] = {
      {"12 deletes the last memo of the page", 12, 2, 0, 2, 1, 0, 1, -1},
      {"13 selects page A", 13, 2, 1, 5, 2, 1, 2, -1},
      {"15 selects page A", 15, 4, 1, 5, 4, 1, 3, -1},
      {"14 selects page B", 14, 2, 1, 2, 2, 1, 5, -1},
      {"16 selects page B", 16, 2, 4, 2, 2, 4, 7, -1},
      {"17 stores the glyph", 17, 2, 0, 2, 3, 0, 3, 2},
      {"255 stores the glyph", 255, 0, 1, 5, 0, 2, 6, 5},
  };
  for (const Case& test : cases) {
    StoppedEngine fixture;
    Engine& e = *fixture.engine;
    e.EngineMode = ModeMemo;
    // PageStart 25 lies in the stop chain, so every rebuild from it shows up as ScriptPos 26.
    e.PageStart = 25;
    e.MemoCountA = test.countA;
    e.MemoCountB = test.countB;
    e.MemoIndex = test.index;
    fixture.PlaceGlyph(0, 100, 100, test.group);
    uint8_t buttons = 2;
    fixture.StepWith(100, 100, buttons);
    EXPECT_EQ(e.MemoCountA, test.countAAfter) << test.what;
    EXPECT_EQ(e.MemoCountB, test.countBAfter) << test.what;
    EXPECT_EQ(e.MemoIndex, test.indexAfter) << test.what;
    EXPECT_EQ(e.ScriptPos, RanFrom(25)) << test.what << ": the page is rebuilt from PageStart";
    EXPECT_EQ(e.ClickPending, 0) << test.what;
    if (test.storedSlot >= 0) {
      // The first 6 + 6 * 10 bytes of the glyph record are compared with as many bytes at the
      // slot's scene position. The asserts stop the case if either range comes back null.
      const uint8_t* record = SceneBytes(e.Memory, fixture.scene.glyph, 6 + 6 * 10);
      const uint8_t* slot = SceneBytes(e.Memory, MemoSlotPosition(test.storedSlot), 6 + 6 * 10);
      ASSERT_NE(record, nullptr);
      ASSERT_NE(slot, nullptr);
      EXPECT_TRUE(std::equal(record, record + 6 + 6 * 10, slot))
          << test.what << ": the slot holds the glyph record";
    }
  }
}

TEST(FrameStepMemo, AClickOnADeleteGlyphOnlyDeletesThoughTheRebuiltPageHasAStorableGlyphThere) {
  StoppedEngine fixture;
  Engine& e = *fixture.engine;
  e.EngineMode = ModeMemo;
  // The rebuilt page lays its group-17 glyph at (150,111), the same hit point as the delete glyph
  // placed below. A click judged after the rebuild would therefore store that glyph.
  e.PageStart = fixture.scene.memoPage;
  e.MemoCountA = 2;
  e.MemoIndex = 2;
  std::vector<uint8_t> slotsBefore(e.Memory.MemoStore, e.Memory.MemoStore + MemoStoreSize);
  // The rebuilt page puts its group-17 glyph at list index 0, hit point (150, 111).
  fixture.PlaceGlyph(0, 150, 111, 12);
  uint8_t buttons = 2;
  // The group is taken from the list as it stood before the rebuild. The click deletes once,
  // bringing count A from 2 to 1, and the storable glyph now under the same point is not acted on.
  fixture.StepWith(150, 111, buttons);
  EXPECT_EQ(e.MemoCountA, 1u);
  EXPECT_EQ(e.MemoIndex, 1u);
  ASSERT_GE(e.ItemCount, 1) << "the page was rebuilt";
  EXPECT_EQ(e.LayoutList[0].Group, 17);
  EXPECT_TRUE(std::equal(slotsBefore.begin(), slotsBefore.end(), e.Memory.MemoStore)) << "nothing was stored";
  // The next frame, without a click, stores nothing either.
  fixture.StepWith(150, 111, buttons);
  EXPECT_EQ(e.MemoCountA, 1u);
}

TEST(FrameStepTimedAdvance, TheWaitMustBeStrictlyExceeded) {
  struct Case {
    const char* what;
    uint8_t mode;
    uint32_t waitTime, elapsedMs;
    bool runs;
  };
  // A run starts only when ElapsedMs is greater than WaitTime: 500 against 500 waits, while 501
  // runs. A timed page takes wait 0 as continuing after any time at all, and a normal page takes
  // it as having no timed wait. Memo, still and halted pages never continue on time.
  const Case cases[] = {
      {"timed, wait 0, nothing elapsed", ModeTimed, 0, 0, false},
      {"timed, wait 0, 1 ms elapsed", ModeTimed, 0, 1, true},
      {"timed, wait equal to the time elapsed", ModeTimed, 500, 500, false},
      {"timed, one ms past the wait", ModeTimed, 500, 501, true},
      {"timed, longest wait", ModeTimed, 65535, 65535, false},
      {"normal, wait 0 never continues", ModeNormal, 0, 100000, false},
      {"normal, wait equal to the time elapsed", ModeNormal, 500, 500, false},
      {"normal, one ms past the wait", ModeNormal, 500, 501, true},
      {"memo pages wait for clicks only", ModeMemo, 0, 100000, false},
      {"still pages never continue", ModeStill, 1, 100000, false},
      {"halted pages never continue", ModeHalted, 1, 100000, false},
  };
  for (const Case& test : cases) {
    StoppedEngine fixture;
    Engine& e = *fixture.engine;
    e.EngineMode = test.mode;
    e.WaitTime = test.waitTime;
    e.ElapsedMs = test.elapsedMs;
    e.LastTick = fixture.tick;  // this frame adds nothing
    uint8_t buttons = 0;
    fixture.StepWith(0, 0, buttons);
    EXPECT_EQ(e.ScriptPos, test.runs ? RanFrom(Continue) : NotRun) << test.what;
    EXPECT_EQ(e.ElapsedMs, test.elapsedMs) << test.what << ": the frame step never resets the time";
  }
}

TEST(FrameStepTimedAdvance, AWaitCountsFromTheLastResetAcrossFrames) {
  StoppedEngine fixture;
  Engine& e = *fixture.engine;
  e.EngineMode = ModeNormal;
  e.WaitTime = 40;
  e.ElapsedMs = 0;
  // With LastTick equal to the tick, the four steps add 0, 16, 16 and 16 ms. After the third, 32
  // is not past 40; after the fourth, 48 is.
  e.LastTick = fixture.tick;
  uint8_t buttons = 0;
  fixture.StepWith(0, 0, buttons);  // +0
  fixture.StepWith(0, 0, buttons);  // 16
  fixture.StepWith(0, 0, buttons);  // 32
  EXPECT_EQ(e.ScriptPos, NotRun);
  fixture.StepWith(0, 0, buttons);  // 48 > 40
  EXPECT_EQ(e.ScriptPos, RanFrom(Continue));
}

TEST(FrameStepTimedAdvance, ATimedPageThatTurnsNormalRunsOnlyOnceAFrame) {
  BlockWriter writer;
  writer.Op(OpStop);
  // Offset 0 is a stop, and the page starts at 1: it switches to normal mode, sets a 1 ms wait and
  // stops.
  const Position page = writer.Offset();
  writer.Op(OpModeNormal);
  writer.Wait(1);
  writer.Op(OpStop);
  EngineFixture fixture;
  fixture.Start(writer);
  fixture.Step();
  Engine& e = *fixture.engine;
  e.EngineMode = ModeTimed;
  e.ScriptPos = page;
  // With 1000 ms elapsed the timed page runs. Afterwards the page is normal with a 1 ms wait that
  // 1000 ms already exceeds, so only the one-run-per-frame rule keeps the step from running again.
  e.ElapsedMs = 1000;
  e.LastTick = fixture.tick;
  fixture.Step();
  EXPECT_EQ(e.EngineMode, ModeNormal);
  // page + 5 is just past the page's own stop.
  EXPECT_EQ(e.ScriptPos, page + 5) << "a second run in the same frame would have gone on past the stop";
}

// Real layout: a choice glyph of 24 x 24 alone on the first line lands at
// x 144, y 106, so its hit point is (156, 118). Writes that page (the glyph
// record stepped over ahead of it) and returns the glyph's label.
BlockWriter::Label WriteLaidOutChoice(BlockWriter& writer, BlockWriter::Label target) {
  const auto start = writer.NewLabel();
  // The jump steps over the glyph record, so the run never reads its bytes as ops; the label is
  // returned so a later page can refer to the same record.
  writer.Jump(start);
  const auto glyph = writer.Glyph(SolidGlyph(24, 24, 24));
  writer.Bind(start);
  writer.Choice(target);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  return glyph;
}

TEST(FrameStepClick, ChoiceOnALaidOutPageAtDistance23And24) {
  struct Case {
    int16_t x, y;
    bool jumps;
  };
  // Distances are summed differences: (144,107) is 12 + 11 = 23 and jumps, (144,106) is 24 and
  // does not, and (132,119) is 24 + 1 = 25.
  const Case cases[] = {{156, 118, true},          {156 + 23, 118, true},      {156 + 24, 118, false},
                        {156, 118 + 23, true},     {156 - 12, 118 - 11, true}, {156 - 12, 118 - 12, false},
                        {156 - 24, 118 + 1, false}};
  for (const Case& test : cases) {
    BlockWriter writer;
    const auto target = writer.NewLabel();
    WriteLaidOutChoice(writer, target);
    const Position targetOffset = writer.Offset();
    writer.Bind(target);
    writer.Op(OpStop);
    EngineFixture fixture;
    fixture.Start(writer);
    // This first Step runs block 0 and lays out the page, giving item 0 its hit point and opening
    // the choice.
    fixture.Step();
    Engine& e = *fixture.engine;
    ASSERT_EQ(e.LayoutList[0].HitX, 156);
    ASSERT_EQ(e.LayoutList[0].HitY, 118);
    ASSERT_NE(e.ChoicesOpen, 0);
    const Position before = e.ScriptPos;
    fixture.Click(test.x, test.y);
    // A jump shows as the target becoming the new PageStart. A miss leaves ScriptPos as before,
    // and either way the click is spent.
    if (test.jumps) {
      EXPECT_EQ(e.PageStart, targetOffset) << test.x << "," << test.y;
    } else {
      EXPECT_EQ(e.ScriptPos, before) << test.x << "," << test.y;
    }
    EXPECT_EQ(e.ClickPending, 0);
  }
}

// A glyph still pending at the end of a run has no hit point, although the
// list entry it reuses had one on the page before.
TEST(FrameStepHover, AGlyphLeftPendingByItsRunIsNeverUnderThePointer) {
  BlockWriter writer;
  const auto target = writer.NewLabel();
  const auto glyph = WriteLaidOutChoice(writer, target);
  writer.Op(OpModeNormal);  // the next page: its one glyph is never laid out
  writer.Choice(target);
  writer.GlyphRef(glyph);
  writer.Op(OpStop);
  writer.Bind(target);
  writer.Op(OpStop);
  EngineFixture fixture;
  fixture.Start(writer);
  fixture.Step();  // hover is found before the run that lays the page out
  fixture.Step(156, 118);
  Engine& e = *fixture.engine;
  ASSERT_EQ(e.Render.HoverGroup, 1) << "laid out on the first page";
  // With the choices closed, the click continues to the next page instead of following the choice.
  e.ChoicesOpen = 0;
  fixture.Click(156, 118);  // continues to the next page
  // The next page's glyph reuses list entry 0, whose hit point was (156,118), but it is still
  // pending when its run stops.
  ASSERT_EQ(e.ItemCount, 1);
  ASSERT_EQ(e.PendingCount, 1);
  fixture.Step(156, 118);
  EXPECT_EQ(e.Render.HoverGroup, 0);
  const Position before = e.ScriptPos;
  fixture.Click(156, 118);
  EXPECT_EQ(e.ScriptPos, before) << "a click there is spent";
}

TEST(FrameStepDrawing, PaperThenPicturesThenCaretAndGlyphs) {
  // A page with a solid picture on layer 0 at full strength at once and a
  // glyph elsewhere; the caret is then put over the picture.
  BlockWriter writer;
  const auto start = writer.NewLabel();
  writer.Jump(start);
  const auto glyph = writer.Glyph(SolidGlyph(20, 20, 20, 15));
  PictureSpec picture;
  picture.Width = 40;
  picture.Height = 40;
  picture.Palette[1] = 0x7FFF;
  // All 1600 pixels use palette index 1.
  picture.Runs = EncodePictureRuns(std::vector<uint8_t>(40 * 40, 1));
  const auto record = writer.Picture(picture);
  writer.Bind(start);
  // Shown at (300,200), the 40 x 40 picture covers x 300..339 and y 200..239. Both the check at
  // (320,220) and the caret at (310,210) fall inside it.
  writer.ShowPicture(record, 300, 200, 255, 0);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  EngineFixture fixture;
  fixture.Start(writer);
  fixture.Step();
  Engine& e = *fixture.engine;

  // The page built in this call was drawn in this call: the glyph shows at strength 1.
  auto paper = [&](int x, int y) { return e.Render.PaperLayer[y * PageWidth + x]; };
  // Pixel gives blue, green and red. The glyph and the picture each lower the paper by a fixed
  // amount, floored at 0.
  EXPECT_EQ(fixture.Pixel(150, 110)[0], std::max(0, paper(150, 110) - 15));
  EXPECT_EQ(fixture.Pixel(320, 220)[1], std::max(0, paper(320, 220) - 247));

  e.Render.CaretX = 310;
  e.Render.CaretY = 210;
  e.Render.FrameCounter = 15;  // the next frame is one the caret shows on
  fixture.Step();
  // The caret overwrites what the pictures drew, so the pictures came first.
  const uint8_t* left = fixture.Pixel(310, 215);
  const uint8_t* right = fixture.Pixel(311, 215);
  EXPECT_EQ(std::vector<int>({left[0], left[1], left[2]}), std::vector<int>({32, 64, 0}));
  EXPECT_EQ(std::vector<int>({right[0], right[1], right[2]}), std::vector<int>({96, 64, 128}));
  // Ink over the paper: the paper was drawn first, the glyph after it.
  EXPECT_EQ(fixture.Pixel(150, 110)[2], std::max(0, paper(150, 110) - 15 * 2));
  // Away from everything the paper shows.
  EXPECT_EQ(fixture.Pixel(600, 300)[0], paper(600, 300));
}

}  // namespace
}  // namespace washi
