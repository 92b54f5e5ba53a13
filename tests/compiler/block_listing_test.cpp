// `washi dump` on good and damaged blocks: damage is described where it is,
// and no block, however broken, makes the listing read outside it.

#include "tools/dump/block_listing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/compiler/compiler_fixture.h"
#include "tests/support/command_status.h"
#include "tools/blockwriter/block_writer.h"
#include "tools/dump/dump_command.h"

namespace washi::testing {
namespace {

// One damaged block. `name` becomes the test's name, and `expected` must appear somewhere in
// ListBlock's text.
struct DamageCase {
  const char* name;
  std::vector<uint8_t> block;
  const char* expected;  // a part of the listing
};

// A 10 by 10 picture whose run codes stop early, shown once, so the listing must say where the
// codes end.
std::vector<uint8_t> PictureWithShortCodes() {
  BlockWriter writer;
  PictureSpec picture;
  picture.Width = 10;
  picture.Height = 10;
  picture.Runs = {0xC1, 0xC1};  // 8 of 100 pixels
  const BlockWriter::Label record = writer.Picture(picture);
  writer.ShowPicture(record, 0, 0, 8, 0);
  return writer.Finish();
}

// One glyph is used 33 times as ruby base text, one more than the player keeps, followed by
// OpStop.
std::vector<uint8_t> LongRubyList() {
  BlockWriter writer;
  const BlockWriter::Label glyph = writer.Glyph(SolidGlyph(16, 14, 16));
  writer.RubyBase(std::vector<BlockWriter::Label>(33, glyph));
  writer.Op(OpStop);
  return writer.Finish();
}

// A glyph record with no legend, referenced once. The listing must still draw its ink rows from
// the record's bytes.
std::vector<uint8_t> GlyphWithoutLegend() {
  BlockWriter writer;
  const BlockWriter::Label glyph = writer.Glyph(SolidGlyph(8, 4, 2, 15));
  writer.GlyphRef(glyph);
  return writer.Finish();
}

class DamagedBlockTest : public ::testing::TestWithParam<DamageCase> {};

// ListBlock returns text for damaged input instead of throwing, so each damage is found by
// searching the listing.
TEST_P(DamagedBlockTest, IsDescribed) {
  const std::string listing = ListBlock(GetParam().block);
  EXPECT_NE(listing.find(GetParam().expected), std::string::npos) << listing;
}

// The last lambda turns case names into test names, so each name must be a unique identifier.
// Operands are read big-endian as three bytes: in JumpOutside, 0x12 0x00 0x00 lists as @120000. In
// LabelInsideAnInstruction, 0 0 2 targets byte 2, which lies inside the jump's own four bytes.
INSTANTIATE_TEST_SUITE_P(
    Dump, DamagedBlockTest,
    ::testing::Values(
        DamageCase{"Empty", {}, "the block is empty"},
        DamageCase{
            "TruncatedGlyphRef", {0x80, 0x00}, "GlyphRef       (truncated: it needs 3 bytes, 2 remain)"},
        DamageCase{
            "TruncatedOperand", {OpWait, 0x01}, "OpWait         (truncated: it needs 3 bytes, 2 remain)"},
        DamageCase{
            "TruncatedGlyphRecord", {OpSkipGlyph, 0, 8, 4, 16, 0, 1, 2}, "(truncated: it needs 70 bytes"},
        DamageCase{"InvalidOpcode", {5, OpStop}, "byte 5: not an instruction"},
        DamageCase{"ReservedByte", {3}, "byte 3: reserved"},
        DamageCase{"SkipBelowThree", {OpSkipData, 0, 0, 2, OpStop}, "below 3"},
        DamageCase{"SkipPastTheEnd", {OpSkipData, 0, 1, 0, 1, 2}, "runs past the end of the block"},
        DamageCase{"JumpOutside", {OpJump, 0x12, 0x00, 0x00}, "@120000 *L120000 (outside the block)"},
        DamageCase{"GlyphRefToData", {0x80, 0x00, 0x04, OpStop, OpStop}, "(not a glyph record)"},
        DamageCase{"LabelInsideAnInstruction", {OpJump, 0, 0, 2}, "*L000002 points inside an instruction"},
        DamageCase{"PictureCodesEndEarly", PictureWithShortCodes(), "(the codes end after 8 of 100 pixels)"},
        DamageCase{"PictureOnAMissingLayer",
                   {OpPicture, 0, 0, 0, 0, 0, 0, 0, 8, 5},
                   "(there are only layers 0 to 3)"},
        DamageCase{"RubyListOverThirtyTwo", LongRubyList(), "(33 glyphs: the player keeps 32)"},
        DamageCase{"GlyphWithoutLegendShowsInk", GlyphWithoutLegend(),
                   "advance 8, 2 bytes x 2 rows, 0 rows down\n        |@@@@|\n        |@@@@|\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// A compiled block with everything in it, for damaging.
std::vector<uint8_t> SampleBlock() {
  // Compiles one block holding a label, a picture on layer 1, ruby text, a pick span, a choice and
  // the other tags shown. This gives the listing tests and the damage tests every kind of
  // instruction to work on.
  SceneFixture fixture;
  fixture
      .Block(0,
             "*a\n[picture moon.png layer=1]漢字《かんじ》と[pick]ことば[/pick]\n[choice "
             "a]戻る\n[memo-a]\n[stop]\n")
      .Track(1);
  // moon.png is supplied in memory as a solid 30 by 12 picture, and ShowsPicturesBySizeAndPalette
  // expects that size back.
  fixture.pictures.files["moon.png"] = SolidPicture(30, 12);
  return fixture.Compile().Blocks.at(0);
}

TEST(DamagedBlockTest, EveryCutOfABlockListsWithoutReadingPastIt) {
  const std::vector<uint8_t> block = SampleBlock();
  // Stepping by 7 cuts inside instructions at many different offsets. Length 0 is included, and
  // the whole block is included only when its size is a multiple of 7.
  for (size_t length = 0; length <= block.size(); length += 7) {
    // A copy of exactly `length` bytes, so that the sanitizers see any overrun.
    const std::vector<uint8_t> cut(block.begin(), block.begin() + static_cast<long>(length));
    const std::string listing = ListBlock(cut);
    // Even the empty cut must produce text; the Empty case shows it reads "the block is empty".
    EXPECT_FALSE(listing.empty());
  }
}

TEST(DamagedBlockTest, EveryByteChangedListsWithoutReadingPastTheBlock) {
  const std::vector<uint8_t> block = SampleBlock();
  // Every third byte is set to six values in turn. They are zero, 3 (a reserved byte), 0x7F and
  // 0x80 on either side of the glyph-reference start, 0xFF, and OpSkipData, whose length is then
  // read from the bytes that follow.
  for (size_t at = 0; at < block.size(); at += 3) {
    for (uint8_t value :
         {uint8_t{0}, uint8_t{3}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}, uint8_t{OpSkipData}}) {
      std::vector<uint8_t> changed = block;
      changed[at] = value;
      EXPECT_FALSE(ListBlock(changed).empty());
    }
  }
}

// Checks the picture line for name, size and ink colour count, then the palette entry, then the
// OpPicture line with the position, step and layer from the scene.
TEST(BlockListingTest, ShowsPicturesBySizeAndPalette) {
  const std::string listing = ListBlock(SampleBlock());
  EXPECT_NE(listing.find("picture \"moon.png\" 30 x 12, 1 ink colours"), std::string::npos) << listing;
  EXPECT_NE(listing.find("palette (ink taken from white, red green blue):"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" 1:f8f8f8"), std::string::npos) << listing;
  EXPECT_NE(listing.find("OpPicture      @"), std::string::npos);
  EXPECT_NE(listing.find("\"moon.png\"  x 0  y 0  step 8  layer 1"), std::string::npos) << listing;
}

// The label *a must appear on its own line where it stands, and again after OpLabel where it is
// used.
TEST(BlockListingTest, NamesLabelsWhereTheyStandAndWhereTheyAreUsed) {
  const std::string listing = ListBlock(SampleBlock());
  EXPECT_NE(listing.find("\n*a\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("OpLabel        @"), std::string::npos);
  EXPECT_NE(listing.find(" *a\n"), std::string::npos);
}

// The command around the listing.
int Dump(std::vector<std::string> words) {
  // ExitStatusOf turns what RunDumpCommand does into the exit status a process would return.
  return testing::ExitStatusOf(RunDumpCommand, std::move(words));
}

TEST(DumpCommandTest, ExitStatuses) {
  // The process id in the name keeps concurrent test processes from sharing the file.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("washi-dump-test-" + std::to_string(getpid()) + "-Block0.dat");
  {
    const std::vector<uint8_t> block = SampleBlock();
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  }
  // Flushed so that output buffered before this point is written out ahead of what the dump
  // commands print.
  std::fflush(stdout);
  // Status 0 is a clean listing. Status 1 is a file that cannot be read, a folder, or content that
  // is no block. Status 2 is a usage mistake: no file, an unknown option, or two files.
  EXPECT_EQ(Dump({file.string()}), 0);
  EXPECT_EQ(Dump({file.string(), "--previews"}), 0);
  EXPECT_EQ(Dump({"/nonexistent/Block0.dat"}), 1);
  EXPECT_EQ(Dump({file.parent_path().string()}), 1);
  EXPECT_EQ(Dump({}), 2);
  EXPECT_EQ(Dump({"--bogus", file.string()}), 2);
  EXPECT_EQ(Dump({file.string(), file.string()}), 2);
  // A file that is no block is listed as far as it goes, and fails.
  std::ofstream(file, std::ios::binary) << "root:x:0:0:root:/root:/bin/bash\n";
  EXPECT_EQ(Dump({file.string()}), 1);
  std::filesystem::remove(file);
}

// What makes `washi dump` fail: each damage the player would stop on, and
// nothing in a block the compiler made.
TEST(DumpCommandTest, ProblemsAreWhatThePlayerWouldStopOn) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    const char* problem;  // nullptr: none
  };
  // Problems are sentences that carry six-digit offsets. In TruncatedOperand an OpStop comes
  // first, so the OpWait starts at 000001.
  const Case cases[] = {
      {"Compiled", SampleBlock(), nullptr},
      {"Empty", {}, "it is empty"},
      {"TruncatedGlyphRef", {0x80, 0x00}, "the block ends inside the glyph reference at 000000"},
      {"TruncatedOperand", {OpStop, OpWait, 0x01}, "the block ends inside the OpWait at 000001"},
      {"InvalidOpcode", {5, OpStop}, "byte 5 at 000000 is not an instruction"},
      {"SkipBelowThree", {OpSkipData, 0, 0, 2, OpStop}, "the data length at 000000 is below 3"},
      {"SkipPastTheEnd", {OpSkipData, 0, 1, 0, 1, 2}, "the data at 000000 runs past the end of the block"},
      {"LabelInsideAnInstruction", {OpJump, 0, 0, 2}, "*L000002 points inside an instruction, at 000002"},
  };
  for (const Case& c : cases) {
    const BlockListing listing = ListBlockWithProblems(c.block);
    // ListBlockWithProblems must produce exactly ListBlock's text and add only the problem list.
    EXPECT_EQ(listing.Text, ListBlock(c.block)) << c.name;
    if (c.problem == nullptr) {
      // The message after << is built only when the check fails, so front() is read only on a
      // non-empty list.
      EXPECT_TRUE(listing.Problems.empty()) << c.name << ": " << listing.Problems.front();
    } else {
      // ASSERT ends this test before front() could be read from an empty list.
      ASSERT_FALSE(listing.Problems.empty()) << c.name;
      EXPECT_EQ(listing.Problems.front(), c.problem) << c.name;
    }
  }
}

}  // namespace
}  // namespace washi::testing
