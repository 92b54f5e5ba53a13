/*
 * Pins down the bytes BlockWriter emits. Labels from NewLabel are bound with Bind to the current
 * offset, and Jump, GlyphRef or Offset24 may use them before or after that binding; each such
 * 24-bit field holds the right offset once Finish builds the block. Glyph, picture and skip-data
 * records are checked byte for byte. Each input the writer cannot encode must throw
 * BlockWriterError by the time Finish returns.
 */
#include "tools/blockwriter/block_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace washi {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(BlockWriter, ResolvesLabelsBoundBeforeOrAfterTheirUse) {
  BlockWriter w;
  const auto back = w.NewLabel();
  w.Bind(back);  // offset 0
  w.Op(OpStop);  // 0
  const auto ahead = w.NewLabel();
  w.Jump(ahead);  // 1..4
  w.Jump(back);   // 5..8
  // Padding with NOPs up to 0x10000 puts the forward target past 16 bits, so its field must come
  // out big-endian as 01 00 00, while the backward one to offset 0 stays 00 00 00.
  w.Bytes(Bytes(0x10000 - w.Offset(), OpNop));
  w.Bind(ahead);  // offset 0x10000
  w.Op(OpStop);
  const Bytes block = w.Finish();
  EXPECT_EQ(Bytes(block.begin() + 1, block.begin() + 9), (Bytes{OpJump, 0x01, 0x00, 0x00, OpJump, 0, 0, 0}));
}

TEST(BlockWriter, EncodesGlyphRefsWithTheTopBitSet) {
  struct Case {
    uint32_t offset;
    Bytes bytes;
  };
  // A glyph offset fills 23 bits and the top bit of the first byte is set: 66051 is 0x010203,
  // written 81 02 03, and 0x7FFFFF is the largest, all FF; 0x800000 is refused below.
  const Case cases[] = {{66051, {0x81, 0x02, 0x03}}, {0, {0x80, 0, 0}}, {0x7FFFFF, {0xFF, 0xFF, 0xFF}}};
  for (const Case& c : cases) {
    BlockWriter byOffset;
    byOffset.GlyphRef(c.offset);
    EXPECT_EQ(byOffset.Finish(), c.bytes) << c.offset;
  }
  // The same through a label bound at 66051.
  BlockWriter byLabel;
  byLabel.Bytes(Bytes(66051, OpNop));
  // The record begins at 66051 and the label names that start, which is why the byte there is the
  // record's own OpSkipGlyph opcode.
  const auto glyph = byLabel.Glyph(SolidGlyph(8, 8, 8));
  byLabel.GlyphRef(glyph);
  const Bytes block = byLabel.Finish();
  EXPECT_EQ(Bytes(block.end() - 3, block.end()), (Bytes{0x81, 0x02, 0x03}));
  EXPECT_EQ(block[66051], OpSkipGlyph);
}

TEST(BlockWriter, RefusesWhatItCannotEncode) {
  const auto unboundJump = [] {
    BlockWriter w;
    w.Jump(w.NewLabel());
    return w.Finish();
  };
  const auto unboundGlyph = [] {
    BlockWriter w;
    w.GlyphRef(w.NewLabel());
    return w.Finish();
  };
  const auto glyphOutOfReach = [] {
    BlockWriter w;
    w.GlyphRef(0x800000u);
    return w.Finish();
  };
  const auto labelBoundTwice = [] {
    BlockWriter w;
    const auto label = w.NewLabel();
    w.Bind(label);
    w.Bind(label);
    return w.Finish();
  };
  const auto byteOperandForAnOffsetOpcode = [] {
    BlockWriter w;
    w.OpWithByte(OpJump, 1);
    return w.Finish();
  };
  const auto offsetOperandForAByteOpcode = [] {
    BlockWriter w;
    w.OpWithOffset(OpSetGroup, w.NewLabel());
    return w.Finish();
  };
  const auto offsetFieldPastTheEnd = [] {
    BlockWriter w;
    w.Bytes(Bytes{1, 2, 3});
    w.Offset24At(1, w.NewLabel());
    return w.Finish();
  };
  const auto inkOfTheWrongSize = [] {
    GlyphSpec glyph = SolidGlyph(4, 4, 2);
    glyph.Ink.pop_back();
    return GlyphRecordBytes(glyph);
  };
  // Each lambda ends in Finish, so the error may come from the faulty call or from Finish; either
  // passes.
  EXPECT_THROW(unboundJump(), BlockWriterError);
  EXPECT_THROW(unboundGlyph(), BlockWriterError);
  EXPECT_THROW(glyphOutOfReach(), BlockWriterError);
  EXPECT_THROW(labelBoundTwice(), BlockWriterError);
  EXPECT_THROW(byteOperandForAnOffsetOpcode(), BlockWriterError);
  EXPECT_THROW(offsetOperandForAByteOpcode(), BlockWriterError);
  EXPECT_THROW(offsetFieldPastTheEnd(), BlockWriterError);
  EXPECT_THROW(inkOfTheWrongSize(), BlockWriterError);
}

TEST(BlockWriter, LaysOutGlyphRecords) {
  // Three pixels a row at two 4-bit pixels per byte take 2 bytes, so ink 9 fills each row as 0x99,
  // 0x09.
  const Bytes record = GlyphRecordBytes(SolidGlyph(14, 3, 2, 9, 2, 5));
  // opcode, break flags, advance, bytes per row, rows, offset, then ink with
  // the odd last pixel left empty.
  EXPECT_EQ(record, (Bytes{OpSkipGlyph, 2, 14, 2, 2, 5, 0x99, 0x09, 0x99, 0x09}));
}

TEST(BlockWriter, LaysOutPictureRecordsLittleEndian) {
  PictureSpec picture;
  picture.Width = 0x0102;
  picture.Height = -1;
  picture.Palette[0] = 0x1234;
  picture.Palette[63] = 0x7FFF;
  picture.Runs = {0xC1, 0x00, 0x05};
  const Bytes record = PictureRecordBytes(picture);
  // Width, height and 64 two-byte palette entries make a 132-byte header (2 + 2 + 128), so palette
  // entry 63 sits at 130..131 and the runs follow it unchanged.
  ASSERT_EQ(record.size(), 132u + 3u);
  EXPECT_EQ(Bytes(record.begin(), record.begin() + 6), (Bytes{0x02, 0x01, 0xFF, 0xFF, 0x34, 0x12}));
  EXPECT_EQ(Bytes(record.begin() + 130, record.end()), (Bytes{0xFF, 0x7F, 0xC1, 0x00, 0x05}));
}

TEST(BlockWriter, FillsAnOffsetFieldWrittenEarlierWhenTheBlockIsFinished) {
  BlockWriter w;
  w.Bytes(Bytes{9, 0, 0, 0, 9});
  const auto target = w.NewLabel();
  // Offset24At overwrites bytes 1..3 that are already written and keeps the 9s around them; the
  // label is bound later, at 0x10203, so the field becomes 01 02 03.
  w.Offset24At(1, target);
  w.Bytes(Bytes(0x10203 - w.Offset(), OpNop));
  w.Bind(target);
  const Bytes block = w.Finish();
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 5), (Bytes{9, 0x01, 0x02, 0x03, 9}));
}

TEST(BlockWriter, SkipDataCountsItsOwnLengthBytesAndNamesItsData) {
  BlockWriter w;
  const auto data = w.SkipData(Bytes{7, 8});
  w.Offset24(data);
  // The length field holds 5, which is the three length bytes plus the two data bytes; the
  // returned label names offset 4, where 7 and 8 start.
  EXPECT_EQ(w.Finish(), (Bytes{OpSkipData, 0, 0, 5, 7, 8, 0, 0, 4}));
}

}  // namespace
}  // namespace washi
