// The zlib codec against libpng on the same machine: the files it writes are
// libpng's byte for byte, and it reads what libpng reads as libpng does.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "png/png_codec.h"
#include "png/png_file.h"
#include "tests/png/png_crafting.h"
#include "tests/support/temp_directory.h"

namespace washi::png {
namespace {

class PngCodecAgainstLibpng : public washi::testing::TempDirectory {};

// Smooth runs, noise and flat areas, so that every row filter wins somewhere.
Image Mixed(uint32_t width, uint32_t height, PixelFormat format, uint32_t seed) {
  const size_t channels = format == PixelFormat::Rgb ? 3 : 4;
  Image image{width, height, format, std::vector<uint8_t>(size_t{width} * height * channels)};
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    const size_t x = i / channels % width, y = i / channels / width;
    const uint8_t noise = static_cast<uint8_t>(seed >> 16);
    image.pixels[i] = static_cast<uint8_t>(y % 3 == 0 ? x * 3 : (y % 3 == 1 ? noise % 8 + x : noise));
  }
  return image;
}

TEST_F(PngCodecAgainstLibpng, TheFilesAreLibpngsByteForByte) {
  struct Case {
    uint32_t width, height;
    PixelFormat format;
  };
  // The zlib window narrows below 16 KiB of data; the page size is what
  // `washi render` writes.
  const Case cases[] = {{1, 1, PixelFormat::Rgb},     {3, 2, PixelFormat::Rgb},
                        {64, 30, PixelFormat::Rgba},  {90, 60, PixelFormat::Rgb},
                        {200, 100, PixelFormat::Rgb}, {640, 352, PixelFormat::Rgb},
                        {97, 33, PixelFormat::Rgba}};
  uint32_t seed = 1;
  for (const Case& test : cases) {
    const Image image = Mixed(test.width, test.height, test.format, ++seed);
    WritePng(dir + "libpng.png", image);
    EXPECT_EQ(EncodePng(image), Contents(dir + "libpng.png")) << test.width << "x" << test.height;
  }
}

TEST_F(PngCodecAgainstLibpng, ItReadsWhatLibpngReadsAsLibpngDoes) {
  using testing::CraftedPng;
  // Opaque 8-bit-or-less images of every form. libpng's simplified reader
  // takes 16-bit samples as linear light and lays alpha over black through
  // its gamma tables; the codec scales and blends plainly, so the two part
  // most in the darks of such pictures. Those are left out here and alpha is
  // compared as RGBA.
  const CraftedPng cases[] = {
      {3, 1, 1, 0, 0, {}, {}, {0, 0b10100000}},
      {2, 2, 4, 0, 0, {}, {}, {0, 0x3C, 1, 0x21}},
      {2, 1, 4, 3, 0, {10, 20, 30, 40, 50, 60}, {}, {0, 0x01}},
      {2, 1, 8, 6, 0, {}, {}, {1, 1, 2, 3, 4, 1, 1, 1, 1}},
      {3, 3, 8, 0, 1, {}, {}, {0, 10, 0, 30, 0, 70, 90, 0, 20, 0, 80, 0, 40, 50, 60}},
  };
  for (const CraftedPng& crafted : cases) {
    const std::vector<uint8_t> bytes = testing::Craft(crafted);
    Put("crafted.png", bytes);
    for (const PixelFormat format : {PixelFormat::Rgb, PixelFormat::Rgba}) {
      if (format == PixelFormat::Rgb && (crafted.colourType & 4) != 0) continue;
      Image ours;
      ASSERT_EQ(DecodePng(bytes, format, ours), "");
      EXPECT_EQ(ours.pixels, ReadPng(dir + "crafted.png", format).pixels)
          << "colour type " << int{crafted.colourType} << ", depth " << int{crafted.bitDepth};
    }
  }
}

}  // namespace
}  // namespace washi::png
