/*
 * Tests that EncodeBlockLegend turns a list of tagged entries, each with an offset, a size and a
 * text, into a payload that ReadBlockLegend reads back as the same list. The encoder can also
 * report where each entry's 24-bit offset field lies, so a writer can fill in an offset once it is
 * known. Texts longer than 255 bytes are cut. The reader must refuse a payload with a changed
 * magic or tag, or one cut short at any point.
 */
#include "format/block_legend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/byte_order.h"

namespace washi {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(BlockLegend, ReadsBackWhatItWrote) {
  // The entries cover every tag, offsets from 5 up to 0x7FFFFF, a zero size and an empty text.
  const std::vector<LegendEntry> entries = {
      {LegendGlyph, 0x000123, 16, "あ"},
      {LegendLabel, 0x7FFFFF, 0, "garden"},
      {LegendPicture, 0x100000, 0, "moon.png"},
      {LegendGlyph, 5, 9, ""},
  };
  std::vector<size_t> offsetFields;
  // offsetFields receives one byte position per entry, in entry order.
  const Bytes payload = EncodeBlockLegend(entries, &offsetFields);
  const auto read = ReadBlockLegend(payload);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), entries.size());
  ASSERT_EQ(offsetFields.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*read)[i].Tag, entries[i].Tag);
    EXPECT_EQ((*read)[i].Offset, entries[i].Offset);
    EXPECT_EQ((*read)[i].Size, entries[i].Size);
    EXPECT_EQ((*read)[i].Text, entries[i].Text);
    // A writer that learns the offset later finds its field here.
    EXPECT_EQ(ReadBe24(&payload[offsetFields[i]]), entries[i].Offset);
  }
}

TEST(BlockLegend, CutsTextsAt255Bytes) {
  const std::vector<LegendEntry> entries = {{LegendLabel, 1, 0, std::string(300, 'x')}};
  const auto read = ReadBlockLegend(EncodeBlockLegend(entries));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->at(0).Text, std::string(255, 'x'));
}

TEST(BlockLegend, RefusesPayloadsThatAreNoWholeLegend) {
  const Bytes good = EncodeBlockLegend(std::vector<LegendEntry>{{LegendGlyph, 1, 16, "字"}});
  struct Case {
    const char* name;
    Bytes payload;
  };
  Bytes unknownTag = good;
  // The byte right after the magic is the first entry's tag, so only the tag changes here.
  unknownTag[BlockLegendMagic.size()] = 'X';
  Bytes otherMagic = good;
  otherMagic[0] = 'W';
  // Dropping the last byte takes only the end mark, while dropping two also takes a byte of the
  // text, so each cut fails for its own reason.
  const Case cases[] = {
      {"empty", {}},
      {"magic cut short", Bytes(good.begin(), good.begin() + 5)},
      {"another magic", otherMagic},
      {"unknown tag", unknownTag},
      {"entry header cut short", Bytes(good.begin(), good.begin() + BlockLegendMagic.size() + 3)},
      {"text cut short", Bytes(good.begin(), good.end() - 2)},
      {"no end mark", Bytes(good.begin(), good.end() - 1)},
  };
  for (const Case& c : cases) {
    // Exactly the payload's bytes on the heap, so a read past them trips the sanitizer.
    EXPECT_FALSE(ReadBlockLegend(c.payload).has_value()) << c.name;
  }
  // The untouched payload is accepted, so each refusal above comes from its change.
  EXPECT_TRUE(ReadBlockLegend(good).has_value());
}

}  // namespace
}  // namespace washi
