/*
 * Tests EncodePictureRuns, which turns colour indices into run codes. A non-zero code holds a run
 * length less one in its top two bits and an index in its low six, so it covers one to four pixels
 * of one colour. A zero byte followed by a length less one covers up to 256 transparent pixels.
 * The default form always uses that two-byte code for transparency, while the shortest form may
 * use one byte. DecodeRuns undoes both forms so the round trip can be checked.
 */
#include "format/picture_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace washi {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads run codes back into colour indices, the way the renderer does.
Bytes DecodeRuns(const Bytes& codes) {
  Bytes indices;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] != 0) {
      // For example, 0xC1 has length bits 3, so it gives four pixels of index 1.
      indices.insert(indices.end(), (codes[i] >> 6) + 1u, static_cast<uint8_t>(codes[i] & 63));
    } else {
      // at throws if the long code's length byte is missing. 0x00 0xFF gives 256 transparent
      // pixels.
      indices.insert(indices.end(), codes.at(++i) + 1u, 0);
    }
  }
  return indices;
}

TEST(EncodePictureRuns, RoundTripsColourIndicesInEitherForm) {
  struct Case {
    std::string name;
    Bytes indices;
    Bytes twoByteCodes;   // empty: only the round trip is checked
    Bytes shortestCodes;  // empty: only the round trip is checked
  };
  Bytes mixed;
  // Over 700 pixels, transparent stretches alternate with coloured ones of varied lengths, so runs
  // split in both forms.
  for (int i = 0; i < 700; ++i) mixed.push_back(static_cast<uint8_t>((i / 3) % 5 == 0 ? 0 : (i / 7) % 64));
  // In the shortest form, two transparent pixels become 0x40, length 1 and index 0. A lone
  // transparent pixel cannot take one byte, since 0x00 starts the long code. Five pixels exceed
  // the four a one-byte code holds.
  const Case cases[] = {
      {"one pixel", {5}, {0x05}, {0x05}},
      {"colour runs split every four pixels", Bytes(9, 1), {0xC1, 0xC1, 0x01}, {0xC1, 0xC1, 0x01}},
      {"transparent runs split every 256 pixels",
       Bytes(300, 0),
       {0x00, 0xFF, 0x00, 43},
       {0x00, 0xFF, 0x00, 43}},
      {"two to four transparent pixels", {0, 0, 3}, {0x00, 0x01, 0x03}, {0x40, 0x03}},
      {"four transparent pixels", {0, 0, 0, 0, 3}, {0x00, 0x03, 0x03}, {0xC0, 0x03}},
      {"a single transparent pixel always takes two bytes", {0, 3}, {0x00, 0x00, 0x03}, {0x00, 0x00, 0x03}},
      {"five transparent pixels take the long code", Bytes(5, 0), {0x00, 0x04}, {0x00, 0x04}},
      {"indices above 63 keep their low six bits", {65, 1}, {0x41}, {0x41}},
      {"a mixed picture", mixed, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes expected = c.indices;
    // Only the low six bits of an index survive encoding, so 65 is expected back as 1.
    for (uint8_t& index : expected) index &= 63;
    const Bytes twoBytes = EncodePictureRuns(c.indices);
    const Bytes shortest = EncodePictureRuns(c.indices, TransparentRunCodes::Shortest);
    if (!c.twoByteCodes.empty()) {
      EXPECT_EQ(twoBytes, c.twoByteCodes);
    }
    if (!c.shortestCodes.empty()) {
      EXPECT_EQ(shortest, c.shortestCodes);
    }
    EXPECT_EQ(DecodeRuns(twoBytes), expected);
    EXPECT_EQ(DecodeRuns(shortest), expected);
    EXPECT_LE(shortest.size(), twoBytes.size());
  }
}

TEST(PaletteInk, TakesFiveBitsOfEachChannelTimesEight) {
  // Each channel has five bits and PaletteInk multiplies by eight: 31 gives 248, 1 gives 8 and 16
  // gives 128.
  const uint16_t word = 0x7FFF & (31 << PaletteRedShift | 1 << PaletteGreenShift | 16 << PaletteBlueShift);
  EXPECT_EQ(PaletteInk(word, PaletteRedShift), 248);
  EXPECT_EQ(PaletteInk(word, PaletteGreenShift), 8);
  EXPECT_EQ(PaletteInk(word, PaletteBlueShift), 128);
  EXPECT_EQ(PaletteInk(0x8000, PaletteBlueShift), 0) << "bit 15 is unused";
}

}  // namespace
}  // namespace washi
