/*
 * Tests the opcode table. FindOpcode must return an entry for each byte value that is an
 * instruction and null for every other, and each entry must carry its own value, a name starting
 * with Op, and its operand shape. FixedOperandBytes gives the fixed operand size for a shape.
 * Glyph references set the top bit and keep a 23-bit offset in three bytes.
 */
#include "format/opcodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace washi {
namespace {

TEST(FindOpcode, KnowsExactlyTheInstructionsAndNothingElse) {
  // The values below 128 that are no instruction, 3 (never executed) included.
  const std::pair<int, int> invalidRanges[] = {{0, 1},   {3, 12},  {15, 15}, {18, 23}, {25, 28},
                                               {30, 31}, {33, 34}, {38, 39}, {46, 66}, {69, 69},
                                               {76, 77}, {82, 82}, {85, 127}};
  std::set<int> invalid;
  // The ranges are inclusive at both ends, so {15, 15} marks only 15.
  for (const auto& [first, last] : invalidRanges) {
    for (int v = first; v <= last; ++v) invalid.insert(v);
  }
  for (int value = 0; value < 256; ++value) {
    const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(value));
    // Values from FirstGlyphRefByte up are glyph references, so no table entry may exist for them.
    const bool instruction = value < FirstGlyphRefByte && invalid.count(value) == 0;
    ASSERT_EQ(info != nullptr, instruction) << value;
    if (info != nullptr) {
      EXPECT_EQ(info->Value, value);
      // rfind with position 0 matches only at the start, so this checks that the name begins with
      // Op.
      EXPECT_EQ(std::string(info->Name).rfind("Op", 0), 0u) << info->Name;
    }
  }
}

TEST(FindOpcode, GivesEachInstructionItsOperands) {
  struct Case {
    Opcode opcode;
    const char* name;
    OperandShape operands;
    uint32_t fixedBytes;
  };
  const Case cases[] = {
      {OpHalt, "OpHalt", OperandShape::None, 0},
      {OpSkipData, "OpSkipData", OperandShape::SkipData, 3},
      {OpSkipGlyph, "OpSkipGlyph", OperandShape::GlyphRecord, 5},
      {OpPicture, "OpPicture", OperandShape::Picture, 9},
      {OpLayerLimit, "OpLayerLimit", OperandShape::Byte, 1},
      {OpWait, "OpWait", OperandShape::Be16, 2},
      {OpLabel, "OpLabel", OperandShape::Offset, 3},
      {OpJump, "OpJump", OperandShape::Offset, 3},
      {OpSetGroup, "OpSetGroup", OperandShape::Byte, 1},
      {OpClickTarget, "OpClickTarget", OperandShape::Offset, 3},
      {OpRubyBase, "OpRubyBase", OperandShape::GlyphList, 0},
      {OpChangeBlock, "OpChangeBlock", OperandShape::Byte, 1},
      {OpResumeBlock, "OpResumeBlock", OperandShape::None, 0},
      {OpRubyText, "OpRubyText", OperandShape::GlyphList, 0},
      {OpMemoPageB, "OpMemoPageB", OperandShape::None, 0},
  };
  for (const Case& c : cases) {
    const OpcodeInfo* info = FindOpcode(c.opcode);
    ASSERT_NE(info, nullptr) << c.name;
    EXPECT_STREQ(info->Name, c.name);
    EXPECT_EQ(info->Operands, c.operands) << c.name;
    // GlyphList reports 0 fixed bytes, the same as None.
    EXPECT_EQ(FixedOperandBytes(info->Operands), c.fixedBytes) << c.name;
  }
}

TEST(GlyphRef, CarriesTwentyThreeBitsBehindTheTopBit) {
  struct Case {
    uint32_t offset;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {0, {0x80, 0, 0}}, {66051, {0x81, 0x02, 0x03}}, {LargestGlyphRefOffset, {0xFF, 0xFF, 0xFF}}};
  for (const Case& c : cases) {
    uint8_t bytes[GlyphRefBytes] = {};
    WriteGlyphRef(bytes, c.offset);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + GlyphRefBytes), c.bytes) << c.offset;
    EXPECT_EQ(ReadGlyphRef(c.bytes.data()), c.offset);
  }
}

}  // namespace
}  // namespace washi
