// The zlib PNG codec: what it writes comes back, every kind of PNG image
// decodes to the expected pixels, and damaged files are refused with the
// reason.

#include "png/png_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/png/png_crafting.h"

namespace washi::png {
namespace {

using testing::Craft;
using testing::CraftedPng;

// Rgb takes 3 bytes per pixel and Rgba takes 4. Byte i is i * 37 + 11 + i / 97, modulo 256. For
// example, byte 0 is 11, byte 1 is 48, and byte 97 is 17. The i / 97 term shifts the sequence,
// which would otherwise repeat every 256 bytes.
Image Pattern(uint32_t width, uint32_t height, PixelFormat format) {
  Image image{width, height, format, {}};
  image.pixels.resize(static_cast<size_t>(width) * height * (format == PixelFormat::Rgb ? 3 : 4));
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<uint8_t>(i * 37 + 11 + i / 97);
  return image;
}

TEST(PngCodec, WhatIsEncodedDecodesToTheSamePixels) {
  struct Case {
    uint32_t width, height;
    PixelFormat format;
  };
  // One pixel; rows of every filter's edge; larger than one IDAT chunk.
  for (const Case& test : {Case{1, 1, PixelFormat::Rgb}, Case{3, 2, PixelFormat::Rgba},
                           Case{640, 352, PixelFormat::Rgb}, Case{129, 77, PixelFormat::Rgba}}) {
    const Image image = Pattern(test.width, test.height, test.format);
    const std::vector<uint8_t> bytes = EncodePng(image);
    Image read;
    // DecodePng returns an empty string on success and the reason otherwise. An ASSERT keeps a
    // failed decode from being compared pixel by pixel.
    ASSERT_EQ(DecodePng(bytes, test.format, read), "") << test.width << "x" << test.height;
    EXPECT_EQ(read.width, test.width);
    EXPECT_EQ(read.height, test.height);
    EXPECT_EQ(read.pixels, image.pixels) << test.width << "x" << test.height;
  }
}

// Each crafted file's rows hold a filter byte, then that row's samples, and every sample is
// expanded to 8-bit channels.
TEST(PngCodec, EveryKindOfImageDecodes) {
  struct Case {
    const char* what;
    CraftedPng png;
    PixelFormat format;
    std::vector<uint8_t> pixels;
  };
  // A worked case: in the 2-bit rows, row 0's byte 0b01110000 gives samples 1 and 3, which become
  // 85 and 255. Row 1 uses filter 2, which adds the byte above: 0b01000000 + 0b01110000 =
  // 0b10110000, giving samples 2 and 3, which become 170 and 255.
  const Case cases[] = {
      {"1-bit grey",
       {3, 1, 1, 0, 0, {}, {}, {0, 0b10100000}},
       PixelFormat::Rgb,
       {255, 255, 255, 0, 0, 0, 255, 255, 255}},
      {"2-bit grey with a filter",
       {2, 2, 2, 0, 0, {}, {}, {0, 0b01110000, 2, 0b01000000}},
       PixelFormat::Rgb,
       {85, 85, 85, 255, 255, 255, 170, 170, 170, 255, 255, 255}},
      {"4-bit palette with transparency",
       {2, 1, 4, 3, 0, {10, 20, 30, 40, 50, 60}, {128}, {0, 0x01}},
       PixelFormat::Rgba,
       {10, 20, 30, 128, 40, 50, 60, 255}},
      {"palette laid over black", {1, 1, 8, 3, 0, {200, 100, 50}, {0}, {0, 0}}, PixelFormat::Rgb, {0, 0, 0}},
      {"16-bit RGB",
       {1, 1, 16, 2, 0, {}, {}, {0, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00}},
       PixelFormat::Rgb,
       {255, 128, 0}},
      {"grey with alpha", {1, 1, 8, 4, 0, {}, {}, {0, 90, 255}}, PixelFormat::Rgba, {90, 90, 90, 255}},
      {"RGB with a transparent colour",
       {2, 1, 8, 2, 0, {}, {0, 1, 0, 2, 0, 3}, {0, 1, 2, 3, 4, 5, 6}},
       PixelFormat::Rgba,
       {1, 2, 3, 0, 4, 5, 6, 255}},
      {"RGBA with Paeth",
       {2, 1, 8, 6, 0, {}, {}, {4, 1, 2, 3, 4, 1, 1, 1, 1}},
       PixelFormat::Rgba,
       {1, 2, 3, 4, 2, 3, 4, 5}},
      // Interlaced 3 x 3 grey: pass 1 holds (0,0); pass 4 (2,0); pass 5
      // (0,2) and (2,2); pass 6 (1,0) and (1,2); pass 7 the middle row.
      {"interlaced",
       {3, 3, 8, 0, 1, {}, {}, {0, 10, 0, 30, 0, 70, 90, 0, 20, 0, 80, 0, 40, 50, 60}},
       PixelFormat::Rgb,
       {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40, 50, 50,
        50, 60, 60, 60, 70, 70, 70, 80, 80, 80, 90, 90, 90}},
  };
  // In the Paeth case, the first pixel has nothing to its left or above it, so its bytes stand as
  // they are. Each byte of the second pixel adds the byte to its left, giving 2, 3, 4 and 5.
  for (const Case& test : cases) {
    Image read;
    ASSERT_EQ(DecodePng(Craft(test.png), test.format, read), "") << test.what;
    EXPECT_EQ(read.pixels, test.pixels) << test.what;
  }
}

// Each damaged file must be refused with this exact reason text. An empty string would mean the
// decode succeeded.
TEST(PngCodec, DamagedFilesAreRefusedWithTheReason) {
  const std::vector<uint8_t> good = EncodePng(Pattern(20, 10, PixelFormat::Rgb));
  std::vector<uint8_t> badChecksum = good;
  badChecksum[40] ^= 1;  // inside the sRGB chunk
  // The first 60 bytes end partway through a chunk.
  std::vector<uint8_t> cutShort(good.begin(), good.begin() + 60);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"not a PNG", {'G', 'I', 'F', '8'}, "no PNG signature"},
      {"a checksum", badChecksum, "a chunk's checksum does not match"},
      {"cut short", cutShort, "a chunk runs past the end of the file"},
      {"bad depth", Craft({1, 1, 3, 2, 0, {}, {}, {0, 0, 0, 0}}),
       "bit depth 3 does not go with its colour type"},
      {"unknown filter", Craft({1, 1, 8, 0, 0, {}, {}, {7, 0}}), "unknown row filter"},
      {"too few rows", Craft({1, 4, 8, 0, 0, {}, {}, {0, 0}}), "the image data is damaged or cut short"},
      {"no palette", Craft({1, 1, 8, 3, 0, {}, {}, {0, 0}}), "a palette image without a palette"},
      {"index past the palette", Craft({1, 1, 8, 3, 0, {1, 2, 3}, {}, {0, 5}}),
       "a pixel names a colour beyond the palette"},
  };
  // The "too few rows" case declares 4 rows but supplies one. The "bad depth" case pairs depth 3
  // with colour type 2.
  for (const Case& test : cases) {
    Image read;
    EXPECT_EQ(DecodePng(test.bytes, PixelFormat::Rgb, read), test.reason) << test.what;
  }
}

}  // namespace
}  // namespace washi::png
