/*
 * Checks that Bitmap24::Fill sets the three bytes of every pixel, in blue, green, red order, for
 * shapes down to a single row or column, and that filling a bitmap with no pixels is allowed.
 */
#include "player/bitmap24.h"

#include <gtest/gtest.h>

#include <string>

namespace washi::testing {
namespace {

struct FillCase {
  std::string name;
  int32_t width;
  int32_t height;
  uint8_t blue;
  uint8_t green;
  uint8_t red;
};

TEST(Bitmap24, FillPaintsEveryPixelBlueGreenRed) {
  const FillCase cases[] = {
      {"a window-sized grey", 656, 384, 192, 192, 192},
      {"a window-sized colour", 656, 384, 10, 200, 77},
      {"one pixel", 1, 1, 1, 2, 3},
      {"one column", 1, 5, 0, 0, 255},
      {"one row", 7, 1, 255, 0, 0},
      {"blue and red alike, green apart", 3, 2, 40, 41, 40},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap24 bitmap(c.width, c.height);
    // A first fill of 9s makes any pixel the second fill misses count as wrong.
    bitmap.Fill(9, 9, 9);
    bitmap.Fill(c.blue, c.green, c.red);
    int wrong = 0;
    for (int32_t y = 0; y < c.height; ++y) {
      const uint8_t* row = bitmap.ScanLine(y);
      for (int32_t x = 0; x < c.width; ++x)
        if (row[x * 3] != c.blue || row[x * 3 + 1] != c.green || row[x * 3 + 2] != c.red) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Passes as long as neither fill crashes.
TEST(Bitmap24, FillOfNothingIsHarmless) {
  Bitmap24 empty(0, 0);
  empty.Fill(1, 2, 3);
  Bitmap24 noRows(5, 0);
  noRows.Fill(1, 2, 3);
}

}  // namespace
}  // namespace washi::testing
