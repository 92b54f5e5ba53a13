// The icon: the window picture it is drawn from, and the shrinking.

#include "packaging/window_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace washi {
namespace {

using Rgba = std::array<uint8_t, 4>;

// Pixels hold rows of Width pixels, four bytes each with alpha last, so (x, y) starts at byte (y *
// Width + x) * 4, computed in size_t; in a 656-wide picture (1, 2) starts at byte 5252.
Rgba PixelAt(const RgbaImage& image, int32_t x, int32_t y) {
  const uint8_t* pixel = &image.Pixels[(static_cast<size_t>(y) * image.Width + x) * 4];
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// Byte i gets channel i % 4 of the colour, so every pixel repeats it across the width * height * 4
// bytes.
RgbaImage Filled(int32_t width, int32_t height, Rgba colour) {
  RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = colour[i % 4];
  return image;
}

void SetPixel(RgbaImage& image, int32_t x, int32_t y, Rgba colour) {
  for (size_t channel = 0; channel < 4; ++channel)
    image.Pixels[(static_cast<size_t>(y) * image.Width + x) * 4 + channel] = colour[channel];
}

TEST(WindowPicture, OpaqueWhereTheWindowPaintsShadowWhereItDarkensClearWhereItIsCutAway) {
  enum class Expect { Opaque, Shadow, Clear };
  struct Case {
    const char* where;
    int32_t x, y;
    Expect expect;
  };
  // The picture is 656 by 384 and its page ends at column 639 and row 367, so the points at x 648
  // and y 372 fall in the 16-pixel strips to the right and below, which are shadow.
  const Case kCases[] = {
      {"the title strip", 100, 5, Expect::Opaque},
      {"the title strip's clipped top-left corner", 0, 0, Expect::Clear},
      {"the title strip's clipped top-right corner", 639, 0, Expect::Clear},
      {"the page", 300, 200, Expect::Opaque},
      {"the page's last row and column", 639, 367, Expect::Opaque},
      {"the folded corner", 600, 40, Expect::Shadow},
      {"the right strip", 648, 200, Expect::Shadow},
      {"the bottom strip", 300, 372, Expect::Shadow},
  };
  const RgbaImage picture = DrawWindowPicture();
  ASSERT_EQ(picture.Width, 656);
  ASSERT_EQ(picture.Height, 384);
  for (const Case& c : kCases) {
    const Rgba pixel = PixelAt(picture, c.x, c.y);
    // Opaque means full alpha and equal red, green and blue; shadow means alpha strictly between 0
    // and 255 over black; clear needs only alpha 0.
    switch (c.expect) {
      case Expect::Opaque:
        EXPECT_EQ(pixel[3], 255) << c.where;
        EXPECT_TRUE(pixel[0] == pixel[1] && pixel[1] == pixel[2]) << c.where << ": the window is grey";
        break;
      case Expect::Shadow:
        EXPECT_GT(pixel[3], 0) << c.where;
        EXPECT_LT(pixel[3], 255) << c.where;
        EXPECT_EQ(pixel[0] | pixel[1] | pixel[2], 0) << c.where << ": a shadow is black";
        break;
      case Expect::Clear:
        EXPECT_EQ(pixel[3], 0) << c.where;
        break;
    }
  }
}

TEST(ShrinkIntoSquare, FitsCentresAndAveragesByArea) {
  constexpr Rgba kRed{200, 0, 0, 255};
  constexpr Rgba kWhite{255, 255, 255, 255};
  constexpr Rgba kBlack{0, 0, 0, 255};
  constexpr Rgba kClearBlack{0, 0, 0, 0};
  constexpr Rgba kClear{0, 0, 0, 0};

  // A wide picture halves: 4 x 2 red in a square of 4, rows 1-2.
  const RgbaImage wide = ShrinkIntoSquare(Filled(8, 4, kRed), 4);
  ASSERT_EQ(wide.Width, 4);
  ASSERT_EQ(wide.Height, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x)
      EXPECT_EQ(PixelAt(wide, x, y), (y == 1 || y == 2) ? kRed : kClear) << x << ", " << y;

  // A tall one is centred across.
  const RgbaImage tall = ShrinkIntoSquare(Filled(2, 4, kRed), 4);
  EXPECT_EQ(PixelAt(tall, 0, 0), kClear);
  EXPECT_EQ(PixelAt(tall, 1, 0), kRed);
  EXPECT_EQ(PixelAt(tall, 2, 3), kRed);
  EXPECT_EQ(PixelAt(tall, 3, 3), kClear);

  // A clear pixel lends no colour, only its lack of cover.
  RgbaImage halfClear = Filled(2, 2, kRed);
  SetPixel(halfClear, 1, 0, kClearBlack);
  SetPixel(halfClear, 1, 1, kClearBlack);
  // Two red pixels of alpha 255 and two clear ones average to alpha 510 / 4 = 127.5, rounded to
  // 128, while the colour is weighted by alpha, so red stays 200 instead of dropping to 100.
  EXPECT_EQ(PixelAt(ShrinkIntoSquare(halfClear, 1), 0, 0), (Rgba{200, 0, 0, 128}));

  // Three columns into two: each output pixel takes one and a half.
  RgbaImage columns = Filled(3, 3, kBlack);
  for (int32_t y = 0; y < 3; ++y) SetPixel(columns, 0, y, kWhite);
  const RgbaImage two = ShrinkIntoSquare(columns, 2);
  // Output column 0 covers source column 0 and half of column 1: white counts 1 of 1.5, so 255 /
  // 1.5 = 170; output column 1 covers the other half and column 2, both black.
  EXPECT_EQ(PixelAt(two, 0, 1), (Rgba{170, 170, 170, 255}));
  EXPECT_EQ(PixelAt(two, 1, 1), kBlack);

  // The same size copies.
  const RgbaImage same = ShrinkIntoSquare(columns, 3);
  EXPECT_EQ(same.Pixels, columns.Pixels);
}

}  // namespace
}  // namespace washi
