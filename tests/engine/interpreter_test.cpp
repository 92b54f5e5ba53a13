/*
 * Drives the script interpreter through EngineFixture: each test assembles a block with
 * BlockWriter or raw bytes, starts the engine on it, runs it, then checks engine registers, the
 * layout list, render layers and what the fixture's host recorded. Script wraps the fixture with a
 * single writer whose script begins at offset 0. A test that must plant register values calls
 * Start, edits the engine, then calls Run, because Run's own page reset would otherwise wipe them.
 * Parameterised suites cover families of opcodes, run endings, group numbering, block changes and
 * memo pages. Block-change tests build a bare fixture so that several blocks can be registered
 * with the host.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine_fixture.h"

namespace washi {
namespace {

using testing::EngineFixture;
using Label = BlockWriter::Label;

// The first two SolidGlyph arguments both take the advance, so a glyph is named by its width
// alone. The Width checks below rely on this: Glyph(20) yields an item Width of 20.
GlyphSpec Glyph(uint8_t advance, uint8_t breakFlags = 0) {
  return SolidGlyph(advance, advance, 24, 15, breakFlags);
}

// An engine started on a block whose script runs from offset 0.
struct Script : EngineFixture {
  // Holds the script bytes. Play hands them to Start; other tests pass the writer to Start
  // themselves.
  BlockWriter writer;

  // Start and Run back to back, for tests that need no registers planted between the two.
  void Play() {
    Start(writer);
    Run();
  }
  // Indexes LayoutList directly rather than capping at ItemCount. The overwrite test uses this to
  // read a slot past the count.
  const LayoutItem& Item(int index) const { return engine->LayoutList[index]; }
  bool Halted() const { return engine->EngineMode == ModeHalted; }
};

// Values are planted after Start but before Run. The checks then split them into those the run's
// start clears and those it carries over.
TEST(Interpreter, RunStartResetsThePageRegistersAndKeepsTheRest) {
  Script script;
  script.writer.Op(OpStop);
  script.Start(script.writer);
  Engine& e = *script.engine;
  e.CurrentGroup = 5;
  e.LineStart = 3;
  e.ItemCount = 9;
  e.WaitTime = 100;
  e.LineWidth = 40;
  e.PenY = 300;
  e.PendingCount = 2;
  e.LineHeight = 20;
  e.ChoicesOpen = -1;
  e.NextFade = -12;
  e.ElapsedMs = 777;
  e.AlignMode = AlignFlow;
  e.ClickTarget = 1;
  e.LabelTable[4] = 1;
  SetCaret(e.Render, 10, 10);
  AddGlyphRun(e.Render, 1, 1, 0, 3, 0);

  // Runs the lone OpStop. The page registers are reset before it executes.
  script.Run();

  EXPECT_EQ(e.CurrentGroup, 0);
  EXPECT_EQ(e.LineStart, 0);
  EXPECT_EQ(e.ItemCount, 0);
  EXPECT_EQ(e.WaitTime, 0u);
  EXPECT_EQ(e.LineWidth, 0);
  // PenY returns to 106 rather than zero, and nothing in this one-instruction run moves it
  // further.
  EXPECT_EQ(e.PenY, 106);
  EXPECT_EQ(e.PendingCount, 0);
  EXPECT_EQ(e.LineHeight, 0);
  EXPECT_EQ(e.ChoicesOpen, 0);
  EXPECT_EQ(e.NextFade, 0);
  EXPECT_EQ(e.Render.CaretX, 0);
  EXPECT_EQ(e.Render.RunCount, 0);
  EXPECT_EQ(e.PageStart, 0u);
  // One past the single-byte OpStop at offset 0.
  EXPECT_EQ(e.ScriptPos, 1u);
  EXPECT_NE(e.StopRun, 0);
  // Carried over from run to run.
  EXPECT_EQ(e.ElapsedMs, 777u);
  EXPECT_EQ(e.ClickTarget, 1u);
  EXPECT_EQ(e.LabelTable[4], 1u);
}

// The run's reset gives NextFade 8 in memo mode, whereas the previous test saw it cleared to 0.
TEST(Interpreter, AMemoPageStartsItsFadeAtEight) {
  Script script;
  script.writer.Op(OpStop);
  script.Start(script.writer);
  script.engine->EngineMode = ModeMemo;
  script.Run();
  EXPECT_EQ(script.engine->NextFade, 8);
}

// OpSkipData's length counts its own three bytes.
struct SkipDataCase {
  // The number of data bytes after the header. The cases try 0 and 7 so that an empty skip is
  // covered too.
  uint32_t dataBytes;
};

class SkipData : public ::testing::TestWithParam<SkipDataCase> {};

TEST_P(SkipData, StepsOverItsDataToTheNextInstruction) {
  Script script;
  // Data made of invalid opcodes: running into them would show a message.
  script.writer.SkipData(std::vector<uint8_t>(GetParam().dataBytes, 1));
  script.writer.Op(OpStop);
  script.Play();
  EXPECT_TRUE(script.host.messages.empty());
  // One opcode byte, a three-byte length, the data, then OpStop: for 7 data bytes, 1 + 3 + 7 + 1 =
  // 12.
  EXPECT_EQ(script.engine->ScriptPos, 1 + 3 + GetParam().dataBytes + 1);
}

INSTANTIATE_TEST_SUITE_P(Interpreter, SkipData, ::testing::Values(SkipDataCase{0}, SkipDataCase{7}));

TEST(Interpreter, AGlyphRecordInTheScriptIsSteppedOverWithoutEffect) {
  Script script;
  GlyphSpec glyph = SolidGlyph(4, 4, 3);  // 2 bytes a row, 3 rows
  glyph.Ink.assign(6, 1);                 // ink bytes that would be invalid opcodes
  script.writer.Glyph(glyph);
  script.writer.Op(OpStop);
  script.Play();
  EXPECT_TRUE(script.host.messages.empty());
  EXPECT_EQ(script.engine->ItemCount, 0);
  // Six bytes ahead of the ink, the six ink bytes, then OpStop gives 13. No item is made for the
  // record.
  EXPECT_EQ(script.engine->ScriptPos, 6u + 6u + 1u);
}

TEST(Interpreter, AGlyphRefNamesA23BitOffset) {
  Script script;
  // Pad the block so that a glyph record lands at 0x010203.
  script.writer.SkipData(std::vector<uint8_t>(0x010203 - 4, 0));
  // The SkipData instruction's four bytes plus 0x010203 - 4 padding bytes place this record
  // exactly at 0x010203.
  script.writer.Glyph(Glyph(20));
  // A raw glyph reference: with the top bit of 0x81 cleared, the three bytes read big-endian as
  // 0x010203, which is 66051.
  script.writer.Bytes(std::vector<uint8_t>{0x81, 0x02, 0x03});
  script.writer.Op(OpStop);
  script.Play();
  ASSERT_EQ(script.engine->ItemCount, 1);
  EXPECT_EQ(script.Item(0).Glyph, 66051u);
}

// The glyph is written first, so its record sits at offset 0. That is why the item's Glyph is 0.
TEST(Interpreter, AGlyphMakesAnUnplacedItemAndWidensTheLine) {
  Script script;
  const Label glyph = script.writer.Glyph(Glyph(20, 3));
  script.writer.SetGroup(5);
  script.writer.GlyphRef(glyph);
  script.writer.Op(OpStop);
  script.Play();
  const LayoutItem& item = script.Item(0);
  EXPECT_EQ(item.Glyph, 0u);
  EXPECT_EQ(item.Kind, KindGlyph);
  EXPECT_EQ(item.BreakFlags, 3);
  EXPECT_EQ(item.Units, 1);
  EXPECT_EQ(item.Width, 20);
  EXPECT_EQ(item.Group, 5);
  // No layout pass has placed the item yet, so both hit coordinates stay at the unplaced marker
  // and PendingCount counts it.
  EXPECT_EQ(item.HitX, UnplacedHit);
  EXPECT_EQ(item.HitY, UnplacedHit);
  // The glyph's 20-pixel advance plus a 2-pixel gap. The memo-page test adds the same 2 per glyph.
  EXPECT_EQ(script.engine->LineWidth, 22);
  EXPECT_EQ(script.engine->PendingCount, 1);
}

// A space item is 4 wide yet adds nothing to LineWidth, unlike a glyph.
TEST(Interpreter, ASpaceTakesFourPixelsButLeavesTheLineWidth) {
  Script script;
  script.writer.Op(OpSpace);
  script.writer.Op(OpStop);
  script.Play();
  EXPECT_EQ(script.Item(0).Kind, KindSpace);
  EXPECT_EQ(script.Item(0).Units, 1);
  EXPECT_EQ(script.Item(0).Width, 4);
  EXPECT_EQ(script.engine->LineWidth, 0);
}

// 256 spaces fill indices 0 to 255, so the glyph becomes the 257th item and wraps to index 0.
// ItemCount reads 1, and index 1 still holds the old space.
TEST(Interpreter, The257thItemOfARunOverwritesTheFirst) {
  Script script;
  const Label glyph = script.writer.Glyph(Glyph(20));
  for (int i = 0; i < 256; ++i) script.writer.Op(OpSpace);
  script.writer.GlyphRef(glyph);
  script.writer.Op(OpStop);
  script.Play();
  EXPECT_EQ(script.engine->ItemCount, 1);
  EXPECT_EQ(script.engine->PendingCount, 1);
  EXPECT_EQ(script.Item(0).Kind, KindGlyph);
  EXPECT_EQ(script.Item(1).Kind, KindSpace);
}

// Groups: from 17 on each glyph gets its own; stored as the low 8 bits.
struct GroupCase {
  // The group set just before the glyphs.
  uint8_t start;
  // The expected Group of each glyph item in order; also fixes how many glyph references are
  // written.
  std::vector<uint8_t> itemGroups;
  // CurrentGroup after the run. It is kept at full width, so 255 plus three glyphs gives 258.
  int32_t groupAfter;
};

class GlyphGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GlyphGroups, FollowCurrentGroup) {
  Script script;
  const Label glyph = script.writer.Glyph(Glyph(10));
  script.writer.SetGroup(GetParam().start);
  for (size_t i = 0; i < GetParam().itemGroups.size(); ++i) script.writer.GlyphRef(glyph);
  script.writer.Op(OpStop);
  script.Play();
  for (size_t i = 0; i < GetParam().itemGroups.size(); ++i) {
    EXPECT_EQ(script.Item(static_cast<int>(i)).Group, GetParam().itemGroups[i]) << "item " << i;
  }
  EXPECT_EQ(script.engine->CurrentGroup, GetParam().groupAfter);
}

// 0 and 16 stay fixed for every glyph. 17 gives 17, 18, 19 and leaves 20. 255 gives 255, then 256
// and 257 stored as 0 and 1.
INSTANTIATE_TEST_SUITE_P(Interpreter, GlyphGroups,
                         ::testing::Values(GroupCase{0, {0, 0, 0}, 0}, GroupCase{16, {16, 16}, 16},
                                           GroupCase{17, {17, 18, 19}, 20},
                                           GroupCase{255, {255, 0, 1}, 258}));

// Each Choice stores its target's offset in LabelTable starting at index 1 and moves the group on
// by one. Starting from group 0, the three glyphs therefore fall in groups 1, 2 and 3.
TEST(Interpreter, LabelsFillTheTableFromIndexOneAndGroupTheGlyphsAfterThem) {
  Script script;
  const Label glyph = script.writer.Glyph(Glyph(10));
  const Label targets[3] = {script.writer.NewLabel(), script.writer.NewLabel(), script.writer.NewLabel()};
  script.writer.SetGroup(0);
  for (Label target : targets) {
    script.writer.Choice(target);
    script.writer.GlyphRef(glyph);
  }
  script.writer.Op(OpStop);
  std::vector<uint32_t> offsets;
  // The targets are bound after the main OpStop, so their own OpStops are never reached; only
  // their offsets matter.
  for (Label target : targets) {
    script.writer.Bind(target);
    offsets.push_back(script.writer.Offset());
    script.writer.Op(OpStop);
  }
  script.Play();
  const Engine& e = *script.engine;
  // Index 0 is never filled, so it keeps NoPosition.
  EXPECT_EQ(e.LabelTable[0], NoPosition);
  EXPECT_EQ(e.LabelTable[1], offsets[0]);
  EXPECT_EQ(e.LabelTable[2], offsets[1]);
  EXPECT_EQ(e.LabelTable[3], offsets[2]);
  EXPECT_EQ(e.CurrentGroup, 3);
  EXPECT_NE(e.ChoicesOpen, 0);
  EXPECT_EQ(script.Item(0).Group, 1);
  EXPECT_EQ(script.Item(1).Group, 2);
  EXPECT_EQ(script.Item(2).Group, 3);
}

// Widths 20 + 14 give the single item's Width 34 over 2 units. Starting at group 17, each listed
// glyph gets its own group, 17 then 18.
TEST(Interpreter, RubyBaseMakesOneGroupItemAndEndsItsListAtTheNextOpcode) {
  Script script;
  const Label wide = script.writer.Glyph(Glyph(20));
  const Label narrow = script.writer.Glyph(Glyph(14));
  script.writer.SetGroup(17);
  script.writer.RubyBase(std::vector<Label>{wide, narrow});
  script.writer.Op(OpStop);
  script.Play();
  const Engine& e = *script.engine;
  ASSERT_EQ(e.ItemCount, 1);
  EXPECT_EQ(script.Item(0).Kind, KindRuby);
  EXPECT_EQ(script.Item(0).Units, 2);
  EXPECT_EQ(script.Item(0).Width, 34);
  EXPECT_EQ(script.Item(0).BreakFlags, 0);
  EXPECT_EQ(e.RubyBaseCount, 2u);
  EXPECT_EQ(e.RubyBaseList[1].Width, 14);
  EXPECT_EQ(e.RubyBaseList[0].Group, 17);
  EXPECT_EQ(e.RubyBaseList[1].Group, 18);
  // Each base glyph adds its advance plus 2: (20 + 2) + (14 + 2).
  EXPECT_EQ(e.LineWidth, 22 + 16);
  EXPECT_NE(e.StopRun, 0);  // the OpStop after the list ran
}

TEST(Interpreter, AnEmptyRubyBaseListStillMakesAGroupItem) {
  Script script;
  // OpNop follows at once, so the base list is empty. A zero-width, zero-unit ruby item is still
  // made.
  script.writer.Op(OpRubyBase);
  script.writer.Op(OpNop);
  script.writer.Op(OpStop);
  script.Play();
  ASSERT_EQ(script.engine->ItemCount, 1);
  EXPECT_EQ(script.Item(0).Kind, KindRuby);
  EXPECT_EQ(script.Item(0).Units, 0);
  EXPECT_EQ(script.Item(0).Width, 0);
}

// The second RubyText replaces the first list rather than appending, so the count is 2, not 5.
// RubyTextWidth 20 exceeds the bare 2 × 9, and neither the items nor LineWidth change.
TEST(Interpreter, RubyTextRefillsItsListWithoutMakingAnItem) {
  Script script;
  const Label small = script.writer.Glyph(Glyph(9));
  script.writer.RubyText(std::vector<Label>{small, small, small});
  script.writer.RubyText(std::vector<Label>{small, small});
  script.writer.Op(OpStop);
  script.Play();
  EXPECT_EQ(script.engine->ItemCount, 0);
  EXPECT_EQ(script.engine->RubyTextCount, 2u);
  EXPECT_EQ(script.engine->RubyTextWidth, 20);
  EXPECT_EQ(script.engine->LineWidth, 0);
}

TEST(Interpreter, WaitTakesABigEndianOperand) {
  Script script;
  // The operand bytes 0x01, 0xF4 read high byte first as 0x01F4, which is 500.
  script.writer.Bytes(std::vector<uint8_t>{OpWait, 0x01, 0xF4, OpStop});
  script.Play();
  EXPECT_EQ(script.engine->WaitTime, 500u);
}

// Instructions that set one register each.
struct RegisterCase {
  const char* name;
  std::vector<uint8_t> script;
  // A pointer to member, so a single test body can read whichever uint8_t register a case names.
  uint8_t Engine::*field;
  uint8_t expected;
};

class RegisterSetters : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(RegisterSetters, SetTheirRegister) {
  Script script;
  script.writer.Bytes(GetParam().script);
  script.writer.Op(OpStop);
  script.Start(script.writer);
  // Presets that differ from every expected value, so each case proves a change. ModeNormal first
  // goes through memo mode for the same reason.
  script.engine->EngineMode = ModeNormal;
  script.engine->AlignMode = AlignFlow;
  script.Run();
  EXPECT_EQ((*script.engine).*GetParam().field, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Interpreter, RegisterSetters,
    ::testing::Values(RegisterCase{"AlignLeft", {OpAlignLeft}, &Engine::AlignMode, AlignLeft},
                      RegisterCase{"AlignJustify", {OpAlignJustify}, &Engine::AlignMode, AlignJustify},
                      RegisterCase{"AlignCentre", {OpAlignCentre}, &Engine::AlignMode, AlignCentre},
                      RegisterCase{"AlignRight", {OpAlignRight}, &Engine::AlignMode, AlignRight},
                      RegisterCase{"ModeTimed", {OpModeTimed}, &Engine::EngineMode, ModeTimed},
                      RegisterCase{"ModeStill", {OpModeStill}, &Engine::EngineMode, ModeStill},
                      RegisterCase{"ModeMemo", {OpModeMemo}, &Engine::EngineMode, ModeMemo},
                      RegisterCase{"ModeNormal", {OpModeMemo, OpModeNormal}, &Engine::EngineMode, ModeNormal},
                      RegisterCase{"LayerLimit", {OpLayerLimit, 200}, &Engine::LayerAlphaLimit, 200}),
    [](const auto& param) { return std::string(param.param.name); });

// Both track instructions reach the host in order with their numbers, and each resets ElapsedMs.
TEST(Interpreter, TracksAreRequestedThroughTheHostAndRestartTheTimer) {
  Script script;
  script.writer.PlayTrack(3);
  script.writer.LoopTrack(7);
  script.writer.Op(OpStop);
  script.Start(script.writer);
  // Set after Start so that only the track instructions can clear it.
  script.engine->ElapsedMs = 999;
  script.Run();
  EXPECT_EQ(script.host.tracks, (std::vector<std::pair<std::string, int>>{{"play", 3}, {"loop", 7}}));
  EXPECT_EQ(script.engine->ElapsedMs, 0u);
}

TEST(Interpreter, ResetTimerRestartsTheTimer) {
  Script script;
  script.writer.Op(OpResetTimer);
  script.writer.Op(OpStop);
  script.Start(script.writer);
  script.engine->ElapsedMs = 999;
  script.Run();
  EXPECT_EQ(script.engine->ElapsedMs, 0u);
}

// Both labels are bound at one offset. The jump skips byte 1, which is an invalid opcode, so an
// empty message list proves the jump was taken.
TEST(Interpreter, JumpAndClickTargetTakeOffsetsFromTheBlockBase) {
  Script script;
  const Label past = script.writer.NewLabel();
  const Label target = script.writer.NewLabel();
  script.writer.ClickTarget(target);
  script.writer.Jump(past);
  script.writer.Byte(1);  // jumped over
  script.writer.Bind(target);
  script.writer.Bind(past);
  const uint32_t targetOffset = script.writer.Offset();
  script.writer.Op(OpStop);
  script.Play();
  EXPECT_TRUE(script.host.messages.empty());
  EXPECT_EQ(script.engine->ClickTarget, targetOffset);
  // The run stopped one past the OpStop that sits at the jump target.
  EXPECT_EQ(script.engine->ScriptPos, targetOffset + 1);
}

// How a run ends: OpStop and OpNop let the layout pass run for their own
// step (an aligned empty line adds 8 pixels each time), OpHalt and an invalid
// opcode do not.
struct EndCase {
  const char* name;
  std::vector<uint8_t> script;
  // Expected pen position. Each layout pass after OpAlignLeft adds 8 to the 106 start, and the
  // number of passes depends on the ending.
  int32_t penY;
  bool halted;
  // Host messages. For an invalid opcode the message carries the opcode in decimal.
  std::vector<std::string> messages;
};

class RunEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunEnd, DecidesWhetherTheLastLayoutPassRuns) {
  Script script;
  script.writer.Bytes(GetParam().script);
  script.Play();
  EXPECT_EQ(script.engine->PenY, GetParam().penY);
  EXPECT_EQ(script.Halted(), GetParam().halted);
  EXPECT_EQ(script.host.messages, GetParam().messages);
  EXPECT_TRUE(script.host.diagnostics.empty());
}

// Every case begins with OpAlignLeft so that each layout pass shows in PenY. Halt and invalid
// opcodes stop after the first pass, leaving 114.
INSTANTIATE_TEST_SUITE_P(
    Interpreter, RunEnd,
    ::testing::Values(EndCase{"Stop", {OpAlignLeft, OpStop}, 106 + 16, false, {}},
                      EndCase{"NopThenStop", {OpAlignLeft, OpNop, OpStop}, 106 + 24, false, {}},
                      EndCase{"Halt", {OpAlignLeft, OpHalt, OpStop}, 106 + 8, true, {}},
                      EndCase{"Opcode0", {OpAlignLeft, 0, OpStop}, 106 + 8, true, {"無効命令発見0"}},
                      EndCase{"Opcode1", {OpAlignLeft, 1, OpStop}, 106 + 8, true, {"無効命令発見1"}},
                      EndCase{"Opcode5", {OpAlignLeft, 5, OpStop}, 106 + 8, true, {"無効命令発見5"}},
                      EndCase{"Opcode69", {OpAlignLeft, 69, OpStop}, 106 + 8, true, {"無効命令発見69"}},
                      EndCase{"Opcode82", {OpAlignLeft, 82, OpStop}, 106 + 8, true, {"無効命令発見82"}},
                      EndCase{"Opcode127", {OpAlignLeft, 127, OpStop}, 106 + 8, true, {"無効命令発見127"}}),
    [](const auto& param) { return std::string(param.param.name); });

// The notice alone leaves the author searching the block for the byte.
TEST(Interpreter, AnInvalidOpcodeIsReportedWithItsPlace) {
  // Two one-byte OpNops put the invalid byte 5 at offset 2, which the reported place must name.
  Script script;
  script.writer.Op(OpNop);
  script.writer.Op(OpNop);
  script.writer.Byte(5);
  script.writer.Op(OpStop);
  script.Play();
  EXPECT_TRUE(script.Halted());
  EXPECT_EQ(script.host.messages, std::vector<std::string>{"無効命令発見5"});
  EXPECT_EQ(script.host.invalidOpcodePlaces, std::vector<std::string>{"block 0, offset 2"});
}

TEST(Interpreter, AHaltLeavesThePendingItemsUnplaced) {
  // A halt and invalid opcode 1 must end the run the same way. The OpAlignLeft after the end is
  // never reached.
  for (uint8_t end : {uint8_t{OpHalt}, uint8_t{1}}) {
    Script script;
    const Label glyph = script.writer.Glyph(Glyph(20));
    script.writer.GlyphRef(glyph);
    script.writer.GlyphRef(glyph);
    script.writer.Byte(end);
    script.writer.Op(OpAlignLeft);
    script.Play();
    EXPECT_TRUE(script.Halted());
    // No run was drawn and both glyphs stay pending and unplaced, because the final layout pass
    // was skipped.
    EXPECT_EQ(script.engine->Render.RunCount, 0);
    EXPECT_EQ(script.engine->PendingCount, 2);
    EXPECT_EQ(script.Item(1).HitX, UnplacedHit);
  }
}

TEST(Interpreter, PictureOffsetIsBigEndianAndItsPlaceLittleEndian) {
  Script script;
  const Label code = script.writer.NewLabel();
  // The 4-byte jump plus 316 padding bytes puts the picture record at offset 320.
  script.writer.Jump(code);
  script.writer.Bytes(std::vector<uint8_t>(320 - 4, 0));
  PictureSpec picture;
  picture.Width = 2;
  picture.Height = 1;
  picture.Palette[1] = 0x7FFF;
  picture.Runs = {0x41};  // two pixels of colour 1
  script.writer.Bytes(PictureRecordBytes(picture));
  script.writer.Bind(code);
  // Record offset 0x00, 0x01, 0x40 reads high byte first as 320, while x bytes 0x40, 0x01 and y
  // bytes 0x10, 0x00 read low byte first as 320 and 16. The fade step is 16 and the layer is 1.
  script.writer.Bytes(std::vector<uint8_t>{OpPicture, 0x00, 0x01, 0x40,  // record at 320
                                           0x40, 0x01, 0x10, 0x00,       // x 320, y 16
                                           16, 1, OpStop});
  script.Play();
  const PictureLayer& layer = script.engine->Render.Layers[1];
  EXPECT_EQ(layer.X, 320);
  EXPECT_EQ(layer.Y, 16);
  EXPECT_EQ(layer.FadeStep, 16);
  // The new picture starts at alpha 0 and rises by FadeStep, while the previous side is marked
  // full but hidden.
  EXPECT_EQ(layer.Alpha, 0);
  EXPECT_EQ(layer.PrevAlpha, 255);
  EXPECT_NE(layer.Shown, 0);
  EXPECT_EQ(layer.PrevShown, 0);
  // Layer 1's picture lands in slot 3 with 2 as its previous slot. In the next test, layer 0's two
  // pictures end in slots 0 and 1.
  EXPECT_EQ(layer.Slot, 3);
  EXPECT_EQ(layer.PrevSlot, 2);
  EXPECT_EQ(script.engine->Render.Slots[3].Width, 2);
  EXPECT_EQ(script.engine->Render.Slots[3].Runs[0], 0x41);
}

TEST(Interpreter, ASecondPictureOnALayerFadesOutTheFirst) {
  Script script;
  PictureSpec first;
  first.Width = 10;
  first.Height = 1;
  first.Runs = {0, 9};
  PictureSpec second = first;
  second.Width = 20;
  second.Runs = {0, 19};
  const Label firstRecord = script.writer.Picture(first);
  const Label secondRecord = script.writer.Picture(second);
  // By the checks below, the arguments are record, x, y, fade step and layer. Both pictures go to
  // layer 0.
  script.writer.ShowPicture(firstRecord, 5, 6, 8, 0);
  script.writer.ShowPicture(secondRecord, 7, 9, 32, 0);
  script.writer.Op(OpStop);
  script.Play();
  const Engine& e = *script.engine;
  const PictureLayer& layer = e.Render.Layers[0];
  // The second picture takes the other of the layer's two slots, and the first one's slot,
  // position and shown flag move to the Prev fields.
  EXPECT_EQ(layer.Slot, 0);
  EXPECT_EQ(layer.PrevSlot, 1);
  EXPECT_EQ(e.Render.Slots[layer.Slot].Width, 20);
  EXPECT_EQ(e.Render.Slots[layer.PrevSlot].Width, 10);
  EXPECT_EQ(layer.PrevX, 5);
  EXPECT_EQ(layer.PrevY, 6);
  EXPECT_EQ(layer.X, 7);
  EXPECT_EQ(layer.Y, 9);
  EXPECT_NE(layer.PrevShown, 0);
  EXPECT_EQ(layer.PrevAlpha, 0);  // the first had not risen yet
  EXPECT_EQ(layer.FadeStep, 32);
}

// Block changes: the run goes on at the new block's first byte.
struct ChangeBlockCase {
  // The block that OpChangeBlock names.
  uint8_t target;
  int32_t blockNumberBefore;
  // Target 0 keeps the current BlockNumber, and a nonzero target replaces it. Either way the save
  // file is written once, with the resulting number.
  int32_t blockNumberAfter;
};

class ChangeBlock : public ::testing::TestWithParam<ChangeBlockCase> {};

TEST_P(ChangeBlock, LoadsSavesAndRecordsOnlyNonZeroBlocks) {
  const ChangeBlockCase& test = GetParam();
  EngineFixture fixture;
  BlockWriter from;
  from.ChangeBlock(test.target);
  from.Op(OpStop);
  BlockWriter to;
  to.Op(OpNop);
  to.PlayTrack(9);  // proof that the new block's script ran
  to.Op(OpStop);
  fixture.host.AddBlock(60, from.Finish());
  fixture.host.AddBlock(test.target, to.Finish());
  // For target 0, the start block also gets the `to` script, so that loading block 0 finds the
  // same bytes.
  if (test.target != 0)
    fixture.Start(std::vector<uint8_t>{OpStop});
  else
    fixture.Start(to);
  Engine& e = *fixture.engine;
  // Puts the `from` script, registered as block 60, in place before the run.
  LoadBlock(e, 60);
  e.BlockNumber = test.blockNumberBefore;
  // Layers 1 and 3 are both made visible. After the change only layer 1 is reset to hidden and
  // full alpha, while layer 3 keeps its state.
  e.Render.Layers[3].Shown = -1;
  e.Render.Layers[3].Alpha = 40;
  e.Render.Layers[1].Shown = -1;
  e.Render.Layers[1].Alpha = 40;

  fixture.Run(0);

  EXPECT_EQ(e.BlockNumber, test.blockNumberAfter);
  EXPECT_EQ(e.LoadedBlock, test.target);
  ASSERT_EQ(fixture.host.saveWrites, 1);
  EXPECT_EQ((*fixture.host.saveData)[0], test.blockNumberAfter);
  EXPECT_EQ(e.PageStart, 0u);
  // 4 is just past the new block's OpStop, so the run went on from that block's byte 0.
  EXPECT_EQ(e.ScriptPos, 4u);
  EXPECT_EQ(fixture.host.tracks, (std::vector<std::pair<std::string, int>>{{"play", 9}}));
  EXPECT_EQ(e.Render.Layers[1].Shown, 0);
  EXPECT_EQ(e.Render.Layers[1].Alpha, 255);
  EXPECT_NE(e.Render.Layers[3].Shown, 0);
  EXPECT_EQ(e.Render.Layers[3].Alpha, 40);
}

INSTANTIATE_TEST_SUITE_P(Interpreter, ChangeBlock,
                         ::testing::Values(ChangeBlockCase{5, 7, 5}, ChangeBlockCase{0, 7, 7},
                                           ChangeBlockCase{0, 0, 0}));

// The load fails and throws the file-open error for the missing block's path. The checks then show
// nothing was committed: no BlockNumber change, no save, no layer reset.
TEST(Interpreter, AMissingBlockStopsTheChangeWhereItStands) {
  EngineFixture fixture;
  BlockWriter block;
  block.Op(OpNop);
  block.ChangeBlock(9);
  block.Op(OpStop);
  fixture.Start(block);
  Engine& e = *fixture.engine;
  e.BlockNumber = 4;
  e.Render.Layers[1].Shown = -1;
  try {
    fixture.Run(0);
    FAIL() << "no error";
  } catch (const EngineError& error) {
    EXPECT_EQ(error.what(), FileOpenErrorText("/game/Block/DIV0/Block9.dat"));
  }
  EXPECT_EQ(e.BlockNumber, 4);
  EXPECT_EQ(fixture.host.saveWrites, 0);
  // One past the two-byte change instruction that follows the OpNop at offset 0.
  EXPECT_EQ(e.ScriptPos, 3u);
  EXPECT_EQ(e.PageStart, 0u);
  EXPECT_NE(e.Render.Layers[1].Shown, 0);
}

// Loads the block named by SavedBlockNumber. Unlike a block change, it leaves BlockNumber alone
// and writes no save, but still resets layer 0.
TEST(Interpreter, ResumeLoadsTheSavedBlockWithoutRecordingOrSaving) {
  EngineFixture fixture;
  BlockWriter resumed;
  resumed.PlayTrack(4);
  resumed.Op(OpStop);
  fixture.host.AddBlock(5, resumed.Finish());
  fixture.Start(std::vector<uint8_t>{OpNop, OpResumeBlock, OpStop});
  Engine& e = *fixture.engine;
  e.SavedBlockNumber = 0x105;  // only the low 8 bits name the block
  e.BlockNumber = 2;
  e.Render.Layers[0].Shown = -1;
  fixture.Run(0);
  EXPECT_EQ(e.LoadedBlock, 5);
  EXPECT_EQ(e.BlockNumber, 2);
  EXPECT_EQ(fixture.host.saveWrites, 0);
  EXPECT_EQ(fixture.host.tracks, (std::vector<std::pair<std::string, int>>{{"play", 4}}));
  EXPECT_EQ(e.Render.Layers[0].Shown, 0);
}

// The save file's first element comes from BlockNumber.
TEST(Interpreter, SaveMemosWritesTheSaveFile) {
  Script script;
  script.writer.Op(OpSaveMemos);
  script.writer.Op(OpStop);
  script.Start(script.writer);
  script.engine->BlockNumber = 6;
  script.Run();
  ASSERT_EQ(script.host.saveWrites, 1);
  EXPECT_EQ((*script.host.saveData)[0], 6);
}

// Memo page listing: one glyph item per memo of the page, all of one group,
// and the marker when the selected slot lies on that page.
struct MemoPageCase {
  // Names the generated test.
  const char* name;
  uint8_t opcode;
  // Memo counts for pages A and B. Page A lists slots from 0 and page B from 4, at most four each.
  uint32_t countA;
  uint32_t countB;
  // The selected memo slot. The marker appears when it lies on the listed page, whatever the
  // count: ASelected's index 2 is past both listed slots yet still gets a marker.
  uint32_t memoIndex;
  std::vector<uint32_t> slots;  // listed memo slots
  bool marker;
};

class MemoPageListing : public ::testing::TestWithParam<MemoPageCase> {};

TEST_P(MemoPageListing, ListsTheStoredGlyphs) {
  const MemoPageCase& test = GetParam();
  Script script;
  script.writer.SetGroup(20);
  script.writer.Byte(test.opcode);
  script.writer.Op(OpStop);
  script.Start(script.writer);
  Engine& e = *script.engine;
  for (uint32_t slot = 0; slot < MemoSlotCount; ++slot) {
    // Planted after Start and before Run, so each listed item's flags and width reveal which slot
    // it came from.
    e.Memory.MemoStore[slot * MemoSlotSize + 1] = static_cast<uint8_t>(slot);       // break flags
    e.Memory.MemoStore[slot * MemoSlotSize + 2] = static_cast<uint8_t>(10 + slot);  // advance
  }
  e.MemoCountA = test.countA;
  e.MemoCountB = test.countB;
  e.MemoIndex = test.memoIndex;
  script.Run();

  const size_t items = test.slots.size() + (test.marker ? 1 : 0);
  ASSERT_EQ(e.ItemCount, static_cast<int32_t>(items));
  int32_t lineWidth = 0;
  for (size_t i = 0; i < test.slots.size(); ++i) {
    const LayoutItem& item = script.Item(static_cast<int>(i));
    // Memo items point into the memo store rather than at a script offset.
    EXPECT_EQ(item.Glyph, MemoSlotPosition(test.slots[i]));
    EXPECT_EQ(item.Kind, KindGlyph);
    EXPECT_EQ(item.BreakFlags, test.slots[i]);
    EXPECT_EQ(item.Width, 10 + test.slots[i]);
    // Although group 20 is above 16, the listed glyphs share it and CurrentGroup stays 20, unlike
    // script glyphs, which each advance the group.
    EXPECT_EQ(item.Group, 20);
    // Each memo glyph adds its advance plus 2; the marker adds nothing. For ASelected, (10 + 2) +
    // (11 + 2) = 25.
    lineWidth += static_cast<int32_t>(10 + test.slots[i] + 2);
  }
  if (test.marker) {
    const LayoutItem& marker = script.Item(static_cast<int>(test.slots.size()));
    EXPECT_EQ(marker.Kind, KindMemoMarker);
    EXPECT_EQ(marker.Glyph, NoPosition);
    EXPECT_EQ(marker.Units, 1);
    EXPECT_EQ(marker.Width, 0);
    EXPECT_EQ(marker.Group, 0);
  }
  EXPECT_EQ(e.LineWidth, lineWidth);
  EXPECT_EQ(e.CurrentGroup, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Interpreter, MemoPageListing,
    ::testing::Values(MemoPageCase{"ASelected", OpMemoPageA, 2, 0, 2, {0, 1}, true},
                      MemoPageCase{"AWhileBSelected", OpMemoPageA, 2, 0, 5, {0, 1}, false},
                      MemoPageCase{"AEmpty", OpMemoPageA, 0, 3, 0, {}, true},
                      MemoPageCase{"BSelected", OpMemoPageB, 1, 4, 7, {4, 5, 6, 7}, true},
                      MemoPageCase{"BWhileASelected", OpMemoPageB, 1, 2, 1, {4, 5}, false},
                      // A count no memo operation makes: the page still has four slots only.
                      MemoPageCase{"ACountPastThePage", OpMemoPageA, 9, 0, 3, {0, 1, 2, 3}, true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace washi
