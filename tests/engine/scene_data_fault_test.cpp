/*
 * These tests check how the engine handles scene data that breaks a limit of the block format.
 * Each parameterised case writes a bad instruction after a leading OpNop, runs the block, and
 * expects the engine to halt with exactly one diagnostic, also reported as the reason the scene
 * stopped, and with no message, no track and no label set. Most cases end with a track request
 * that must never run. Separate tests check that a ruby list of exactly 32 glyphs is accepted,
 * that bytes left over from an earlier, longer block are never run, that a glyph whose ink runs
 * past the buffer is refused, that an out-of-range script position stops the scene, and that a
 * diagnostic names the block loaded at the time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace washi {
namespace {

using testing::EngineFixture;
using Label = BlockWriter::Label;

// Scene data that breaks a limit of the block format stops the scene: the
// engine halts, the host gets one diagnostic naming the block and the
// offending instruction, no message box opens, and nothing after it runs.
struct FaultCase {
  const char* name;
  // The script's instructions therefore begin at offset 1, which is why every diagnostic offset is
  // counted from there.
  std::function<void(BlockWriter&)> script;  // written after an OpNop at offset 0
  // The exact, whole text the host must receive as its only diagnostic.
  std::string diagnostic;
};

class BadSceneData : public ::testing::TestWithParam<FaultCase> {};

// The block is started and run. The test then checks the halt, the single diagnostic, the matching
// scene stop, and that no message and no track were produced. It also checks that label table
// entries 1 to LabelCount - 1 are all still NoPosition.
TEST_P(BadSceneData, StopsTheSceneWithADiagnostic) {
  EngineFixture fixture;
  BlockWriter writer;
  writer.Op(OpNop);
  GetParam().script(writer);
  const std::vector<uint8_t> block = writer.Finish();
  fixture.Start(block);
  const Engine& e = *fixture.engine;
  fixture.Run();

  EXPECT_EQ(e.EngineMode, ModeHalted);
  EXPECT_EQ(fixture.host.diagnostics, std::vector<std::string>{GetParam().diagnostic});
  EXPECT_EQ(fixture.host.sceneStops, fixture.host.diagnostics) << "told as what stopped the scene";
  EXPECT_TRUE(fixture.host.messages.empty());
  EXPECT_TRUE(fixture.host.tracks.empty());
  for (int i = 1; i < LabelCount; ++i) EXPECT_EQ(e.LabelTable[i], NoPosition);
}

GlyphSpec Glyph() {
  return SolidGlyph(10, 10, 10);
}

// Operands of a later track request, which must not run.
void ThenATrack(BlockWriter& writer) {
  writer.PlayTrack(1);
  writer.Op(OpStop);
}

INSTANTIATE_TEST_SUITE_P(
    SceneData, BadSceneData,
    ::testing::Values(
        FaultCase{"TenthLabel",
                  [](BlockWriter& w) {
                    const Label target = w.NewLabel();
                    w.SetGroup(9);
                    w.Choice(target);  // offset 3
                    w.Bind(target);
                    ThenATrack(w);
                  },
                  "block 0, offset 3: a label at index 10, past the label table's last index 9; the scene "
                  "stops here"},
        FaultCase{
            "LabelAfterAHighGroup",
            [](BlockWriter& w) {
              const Label target = w.NewLabel();
              // Group 200 likewise gives index 201, so a high group is refused in the same way.
              w.SetGroup(200);
              w.Choice(target);
              w.Bind(target);
              ThenATrack(w);
            },
            "block 0, offset 3: a label at index 201, past the label table's last index 9; the scene stops "
            "here"},
        FaultCase{"RubyBaseOf33Glyphs",
                  [](BlockWriter& w) {
                    // The jump fills offsets 1 to 4 and the glyph record follows it, so the ruby
                    // instruction lands at offset 61. A list of 33 glyphs is one more than the 32
                    // that A32GlyphRubyListIsTaken shows are accepted.
                    const Label code = w.NewLabel();
                    w.Jump(code);  // offsets 1..4
                    const Label glyph = w.Glyph(Glyph());
                    w.Bind(code);
                    w.RubyBase(std::vector<Label>(33, glyph));
                    ThenATrack(w);
                  },
                  "block 0, offset 61: a ruby list of more than 32 glyphs; the scene stops here"},
        FaultCase{"RubyTextOf33Glyphs",
                  [](BlockWriter& w) {
                    const Label code = w.NewLabel();
                    w.Jump(code);
                    const Label glyph = w.Glyph(Glyph());
                    w.Bind(code);
                    w.RubyText(std::vector<Label>(33, glyph));
                    ThenATrack(w);
                  },
                  "block 0, offset 61: a ruby list of more than 32 glyphs; the scene stops here"},
        FaultCase{"PictureLayer4",
                  [](BlockWriter& w) {
                    // A 1 × 1 picture record fills offsets 1 to 138, so the show instruction sits
                    // at 139 and asks for layer 4, one past layer 3.
                    PictureSpec picture;
                    picture.Width = 1;
                    picture.Height = 1;
                    picture.Runs = {0, 0};
                    const Label record = w.Picture(picture);  // offsets 1..138
                    w.ShowPicture(record, 0, 0, 8, 4);
                    ThenATrack(w);
                  },
                  "block 0, offset 139: picture layer 4, past the last layer 3; the scene stops here"},
        FaultCase{
            "PictureRecordPastTheBuffer",
            [](BlockWriter& w) {
              // With a raw OpPicture, the record offset is written directly: BlockBufferSize - 131
              // is 1310720 - 131, which is 1310589. A record there reaches past the buffer's end.
              w.Op(OpPicture);
              w.Offset24(BlockBufferSize - 131);
              w.Bytes(std::vector<uint8_t>{0, 0, 0, 0, 8, 0});
              ThenATrack(w);
            },
            "block 0, offset 1: the picture record at offset 1310589 reaches past the block buffer; the "
            "scene stops here"},
        FaultCase{
            "JumpPastTheBuffer",
            [](BlockWriter& w) {
              // A jump to exactly BlockBufferSize, 1310720, is one past the buffer's last byte,
              // and is refused.
              w.Op(OpJump);
              w.Offset24(BlockBufferSize);
              ThenATrack(w);
            },
            "block 0, offset 1: offset 1310720 lies past the block buffer's 1310720 bytes; the scene stops "
            "here"},
        FaultCase{
            "LabelPastTheBuffer",
            [](BlockWriter& w) {
              w.Op(OpLabel);
              // 0xFFFFFF, which is 16777215, is the largest value a 24-bit offset can hold.
              w.Offset24(0xFFFFFFu);
              ThenATrack(w);
            },
            "block 0, offset 1: offset 16777215 lies past the block buffer's 1310720 bytes; the scene stops "
            "here"},
        FaultCase{
            "ClickTargetPastTheBuffer",
            [](BlockWriter& w) {
              w.Op(OpClickTarget);
              // BlockBufferSize + 5 gives the 1310725 that the diagnostic names.
              w.Offset24(BlockBufferSize + 5);
              ThenATrack(w);
            },
            "block 0, offset 1: offset 1310725 lies past the block buffer's 1310720 bytes; the scene stops "
            "here"},
        FaultCase{
            "GlyphRefPastTheBuffer",
            [](BlockWriter& w) {
              // 0x7FFFFF, which is 8388607, is reported as the record's offset.
              w.GlyphRef(0x7FFFFFu);
              ThenATrack(w);
            },
            "block 0, offset 1: the glyph record at offset 8388607 reaches past the block buffer; the scene "
            "stops here"},
        FaultCase{
            "RubyGlyphPastTheBuffer",
            [](BlockWriter& w) {
              w.Op(OpRubyBase);
              // A glyph reference inside a ruby list is checked the same way: 1310720 - 2 is
              // 1310718, too close to the end to hold a record.
              w.GlyphRef(BlockBufferSize - 2);
              ThenATrack(w);
            },
            "block 0, offset 1: the glyph record at offset 1310718 reaches past the block buffer; the scene "
            "stops here"},
        FaultCase{
            "SkipDataLength2",
            [](BlockWriter& w) {
              w.Op(OpSkipData);
              // The skip length counts its own 3 bytes, so any length below 3 is refused. Both 2
              // and 0 fall below that minimum.
              w.Offset24(2u);
              ThenATrack(w);
            },
            "block 0, offset 1: an OpSkipData length of 2, below the 3 bytes of the length itself; the scene "
            "stops here"},
        FaultCase{
            "SkipDataLength0",
            [](BlockWriter& w) {
              w.Op(OpSkipData);
              w.Offset24(0u);
              ThenATrack(w);
            },
            "block 0, offset 1: an OpSkipData length of 0, below the 3 bytes of the length itself; the scene "
            "stops here"},
        FaultCase{
            "SkipDataPastTheBlock",
            [](BlockWriter& w) {
              w.Op(OpSkipData);
              // The length is counted from its first byte at offset 2, so 2 + 100 lands at 102.
              // The block holds only 5 bytes: OpNop, OpSkipData and three length bytes.
              w.Offset24(100u);
            },
            "block 0, offset 102: the script runs past the end of the block file's 5 bytes; the scene stops "
            "here"},
        FaultCase{
            "OperandCutByTheBlocksEnd",
            [](BlockWriter& w) {
              w.Op(OpWait);
              // The single byte written after OpWait is not enough for its operand, and the block
              // ends at 3 bytes.
              w.Byte(1);
            },
            "block 0, offset 1: the script runs past the end of the block file's 3 bytes; the scene stops "
            "here"},
        FaultCase{
            "GlyphRefCutByTheBlocksEnd", [](BlockWriter& w) { w.Byte(0x80); },
            "block 0, offset 1: the script runs past the end of the block file's 2 bytes; the scene stops "
            "here"},
        FaultCase{
            "RubyListCutByTheBlocksEnd",
            [](BlockWriter& w) {
              const Label code = w.NewLabel();
              w.Jump(code);
              const Label glyph = w.Glyph(Glyph());
              w.Bind(code);
              // The ruby list's one glyph reference starts at offset 61 but is cut off by the
              // block's end at 65 bytes.
              w.RubyBase(std::vector<Label>{glyph});
            },
            "block 0, offset 61: the script runs past the end of the block file's 65 bytes; the scene stops "
            "here"},
        FaultCase{
            "NoStopBeforeTheBlocksEnd", [](BlockWriter& w) { w.Op(OpNop); },
            "block 0, offset 2: the script runs past the end of the block file's 2 bytes; the scene stops "
            "here"},
        FaultCase{"Opcode3",
                  [](BlockWriter& w) {
                    // The raw byte 3 is refused as an opcode the player never executes.
                    w.Byte(3);
                    ThenATrack(w);
                  },
                  "block 0, offset 1: opcode 3, which the player never executes; the scene stops here"},
        FaultCase{
            "EndlessJumpLoop",
            [](BlockWriter& w) {
              // OpSpace and a jump back to it loop forever. The engine counts the instructions run
              // on one page and stops the scene at its limit, reporting the jump at offset 2.
              const Label loop = w.NewLabel();
              w.Bind(loop);
              w.Op(OpSpace);
              w.Jump(loop);
            },
            "block 0, offset 2: the page runs on for 4194304 instructions without a stop; the scene stops "
            "here"},
        FaultCase{
            "EndlessBlockChanges", [](BlockWriter& w) { w.ChangeBlock(0); },
            "block 0, offset 1: the page enters blocks 256 times without a stop; the scene stops here"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SceneData, A32GlyphRubyListIsTaken) {
  EngineFixture fixture;
  BlockWriter writer;
  const Label code = writer.NewLabel();
  writer.Jump(code);
  const Label glyph = writer.Glyph(Glyph());
  writer.Bind(code);
  // Both ruby lists are exactly 32 glyphs long. The engine must take them without halting or
  // sending a diagnostic.
  writer.RubyText(std::vector<Label>(32, glyph));
  writer.RubyBase(std::vector<Label>(32, glyph));
  writer.Op(OpStop);
  fixture.Start(writer);
  fixture.Run();
  EXPECT_EQ(fixture.engine->EngineMode, ModeNormal);
  EXPECT_EQ(fixture.engine->RubyBaseCount, 32u);
  EXPECT_EQ(fixture.engine->RubyTextCount, 32u);
  EXPECT_TRUE(fixture.host.diagnostics.empty());
}

TEST(SceneData, TheLeftoversOfALongerBlockAreNeverRunAsScript) {
  EngineFixture fixture;
  // Block 1 has eight OpNop instructions, then a track request and a stop. Once block 1 is loaded,
  // these bytes stay in the buffer behind the shorter block 2.
  BlockWriter longer;
  for (int i = 0; i < 8; ++i) longer.Op(OpNop);
  longer.PlayTrack(1);
  longer.Op(OpStop);
  fixture.host.AddBlock(1, longer.Finish());
  fixture.Start(std::vector<uint8_t>{OpNop, OpStop});
  LoadBlock(*fixture.engine, 1);
  fixture.host.AddBlock(2, std::vector<uint8_t>{OpNop, OpNop, OpNop});
  // Block 2 is three OpNop instructions with no stop. Running it must end at its own length,
  // offset 3, and must not fall into block 1's track request.
  LoadBlock(*fixture.engine, 2);
  fixture.Run();
  EXPECT_TRUE(fixture.host.tracks.empty());
  EXPECT_EQ(fixture.host.diagnostics,
            std::vector<std::string>{"block 2, offset 3: the script runs past the end of the block file's 3 "
                                     "bytes; the scene stops here"});
}

TEST(SceneData, AGlyphWhoseInkRunsPastTheBufferIsRefused) {
  EngineFixture fixture;
  std::vector<uint8_t> block(BlockBufferSize, 0);
  // The glyph record sits 20 bytes before the buffer's end, at 1310720 - 20, which is 1310700.
  const uint32_t glyph = BlockBufferSize - 20;
  // 6 header bytes and 4 x 4 ink bytes would fit; 4 x 5 do not.
  const std::vector<uint8_t> record = {OpSkipGlyph, 0, 8, 4, 5, 0};
  std::copy(record.begin(), record.end(), block.begin() + glyph);
  // The reference is written as 0x80 together with the offset's top bits, followed by the offset's
  // two lower bytes, making a 24-bit offset marked by the high bit.
  const std::vector<uint8_t> script = {OpNop, static_cast<uint8_t>(0x80 | (glyph >> 16)),
                                       static_cast<uint8_t>(glyph >> 8), static_cast<uint8_t>(glyph), OpStop};
  std::copy(script.begin(), script.end(), block.begin());
  fixture.Start(block);
  fixture.Run();
  EXPECT_EQ(fixture.engine->EngineMode, ModeHalted);
  // Nothing is laid out from the refused glyph.
  EXPECT_EQ(fixture.engine->ItemCount, 0);
  EXPECT_EQ(
      fixture.host.diagnostics,
      std::vector<std::string>{"block 0, offset 1: the glyph record at offset 1310700 reaches past the block "
                               "buffer; the scene stops here"});
}

TEST(SceneData, AScriptPositionOutsideTheBufferStopsTheScene) {
  EngineFixture fixture;
  fixture.Start(std::vector<uint8_t>{OpStop});
  // NoPosition is passed as the script position. The diagnostic reports it as 4294967295, the
  // largest 32-bit value.
  fixture.Run(NoPosition);
  EXPECT_EQ(fixture.engine->EngineMode, ModeHalted);
  EXPECT_EQ(
      fixture.host.diagnostics,
      std::vector<std::string>{
          "block 0: the script position 4294967295 lies outside the block buffer; the scene stops here"});
}

TEST(SceneData, TheDiagnosticNamesTheBlockNowLoaded) {
  EngineFixture fixture;
  // Block 5 holds OpNop and then the byte 3, which is the opcode refused above.
  fixture.host.AddBlock(5, std::vector<uint8_t>{OpNop, 1 + 2});
  fixture.Start(std::vector<uint8_t>{OpChangeBlock, 5});
  fixture.Run();
  EXPECT_EQ(fixture.host.diagnostics,
            std::vector<std::string>{
                "block 5, offset 1: opcode 3, which the player never executes; the scene stops here"});
  // The diagnostic names block 5, not the starting block 0, and the refused opcode's offset stays
  // as the script position.
  EXPECT_EQ(fixture.engine->ScriptPos, 1u);  // not consumed
}

}  // namespace
}  // namespace washi
