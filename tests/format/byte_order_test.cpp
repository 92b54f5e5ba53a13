/*
 * Tests each byte-order reader and writer against one value and its bytes, in both directions. The
 * 16-bit functions are wrapped in captureless lambdas, which convert to the same function-pointer
 * types as the 24- and 32-bit ones, so one table holds them all. Writing into a buffer one byte
 * longer than the width, prefilled with 0xEE, shows that a writer touches only its own bytes.
 */
#include "format/byte_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace washi {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteOrder, ReadsAndWritesEachWidthInItsOrder) {
  struct Case {
    const char* name;
    uint32_t value;
    Bytes bytes;
    uint32_t (*read)(const uint8_t*);
    void (*write)(uint8_t*, uint32_t);
  };
  const Case cases[] = {
      {"le16",
       0x1234,
       {0x34, 0x12},
       [](const uint8_t* b) -> uint32_t { return ReadLe16(b); },
       [](uint8_t* b, uint32_t v) { WriteLe16(b, static_cast<uint16_t>(v)); }},
      {"le16 top bit",
       0xFF01,
       {0x01, 0xFF},
       [](const uint8_t* b) -> uint32_t { return ReadLe16(b); },
       [](uint8_t* b, uint32_t v) { WriteLe16(b, static_cast<uint16_t>(v)); }},
      {"be16",
       0x1234,
       {0x12, 0x34},
       [](const uint8_t* b) -> uint32_t { return ReadBe16(b); },
       [](uint8_t* b, uint32_t v) { WriteBe16(b, static_cast<uint16_t>(v)); }},
      {"be24", 0x140000, {0x14, 0x00, 0x00}, ReadBe24, WriteBe24},
      {"be24 all bits", 0xFFFFFF, {0xFF, 0xFF, 0xFF}, ReadBe24, WriteBe24},
      {"le32", 0x80010203, {0x03, 0x02, 0x01, 0x80}, ReadLe32, WriteLe32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.read(c.bytes.data()), c.value);
    // The spare last byte is the guard that writing past the width would overwrite.
    Bytes written(c.bytes.size() + 1, 0xEE);
    c.write(written.data(), c.value);
    EXPECT_EQ(Bytes(written.begin(), written.end() - 1), c.bytes);
    EXPECT_EQ(written.back(), 0xEE) << "wrote past its width";
  }
}

}  // namespace
}  // namespace washi
