/*
 * Checks the greyscale page texture that GeneratePaperTexture writes, one byte per pixel over
 * PageWidth by PageHeight. The suite generates it once and every test reads that shared buffer.
 * The tests cover which grey levels appear, that generation repeats exactly, the white quarter
 * disc at the top left, the darkening towards the bottom right, and a fold drawn inside the 32 by
 * 32 corner square. The fold has to stay within the outline that HoleSpans gives for the window's
 * hole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "renderer/renderer.h"

namespace washi::testing {
namespace {

// The hole the window cuts for the folded corner: (start, length) per row
// from page row 16 down. The fold drawn on the paper must line up with it.
constexpr int HoleTop = 16;
constexpr int HoleSpans[32][2] = {
    {597, 23}, {595, 27}, {594, 29}, {593, 30}, {593, 31}, {593, 31}, {593, 31}, {594, 30},
    {595, 29}, {596, 28}, {597, 27}, {598, 26}, {599, 25}, {600, 24}, {601, 23}, {602, 22},
    {603, 21}, {604, 20}, {605, 19}, {606, 18}, {607, 17}, {608, 16}, {609, 15}, {610, 14},
    {611, 13}, {612, 12}, {613, 11}, {614, 10}, {615, 9},  {616, 8},  {617, 6},  {618, 4},
};

bool InHole(int x, int y) {
  // Rows above HoleTop give a negative row and rows past the table give 32 or more; both fail the
  // range test before the table is indexed.
  const int row = y - HoleTop;
  return row >= 0 && row < 32 && x >= HoleSpans[row][0] && x < HoleSpans[row][0] + HoleSpans[row][1];
}

bool InFoldSquare(int x, int y) {
  // A 32 by 32 square, inclusive at both ends. It contains every row HoleSpans covers, and it is
  // the only place darker pixels are allowed.
  return x >= 592 && x <= 623 && y >= 16 && y <= 47;
}

class PaperTexture : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so every test sees the same buffer and none may write to it.
  static void SetUpTestSuite() {
    paper_ = new std::vector<uint8_t>(PageWidth * PageHeight);
    GeneratePaperTexture(paper_->data());
  }
  static void TearDownTestSuite() { delete paper_; }
  static int At(int x, int y) { return (*paper_)[y * PageWidth + x]; }
  // Plain average over a width by height block, with no bounds check; callers keep the block on
  // the page.
  static double MeanOver(int left, int top, int width, int height) {
    double sum = 0;
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) sum += At(x, y);
    }
    return sum / (width * height);
  }
  static std::vector<uint8_t>* paper_;
};
std::vector<uint8_t>* PaperTexture::paper_ = nullptr;

TEST_F(PaperTexture, UsesOnlyTheTwentyOneWidenedGreyLevels) {
  std::set<int> allowed;
  // Levels are k * 8 + k / 4 for k from 11 to 31. For example, k = 11 gives 88 + 2 = 90 and k = 31
  // gives 248 + 7 = 255, so white is one of the levels.
  for (int k = 11; k <= 31; ++k) allowed.insert(k * 8 + k / 4);
  ASSERT_EQ(allowed.size(), 21u);
  EXPECT_EQ(*allowed.begin(), 90);
  std::set<int> seen;
  for (uint8_t value : *paper_) {
    ASSERT_TRUE(allowed.count(value)) << int(value);
    seen.insert(value);
  }
  // The set must match exactly, so a level that never appears fails as well as a stray one.
  EXPECT_EQ(seen, allowed) << "every level should appear somewhere";
}

TEST_F(PaperTexture, IsTheSameOnEveryStart) {
  std::vector<uint8_t> again(PageWidth * PageHeight);
  // A second run into a fresh buffer must match byte for byte, so the texture cannot depend on
  // time or earlier state.
  GeneratePaperTexture(again.data());
  EXPECT_EQ(again, *paper_);
}

TEST_F(PaperTexture, IsWhiteOverAQuarterDiscAtTheTopLeft) {
  for (int y = 0; y < PageHeight; ++y) {
    for (int x = 0; x < PageWidth; ++x) {
      if (std::hypot(x, y) <= 245) {
        ASSERT_EQ(At(x, y), 255) << x << "," << y;
      }
    }
  }
  // Just outside the disc the grain starts.
  int grey = 0;
  // Row 300 lies at least 300 from the origin, past the 245 radius, so at least one grey pixel
  // must turn up there.
  for (int x = 0; x < 200; ++x) grey += At(x, 300) < 255;
  EXPECT_GT(grey, 0);
}

TEST_F(PaperTexture, DarkensEvenlyTowardsTheBottomRight) {
  // Mean of 16 x 16 patches along the diagonal from the disc's edge to the corner.
  double previous = 256;
  for (int step = 0; step <= 10; ++step) {
    // Each step moves 44 right and 23 down, walking the patches from (180, 100) to (620, 330).
    const int left = 180 + step * 44;
    const int top = 100 + step * 23;
    const double mean = MeanOver(left, top, 16, 16);
    // Allows a rise of up to 1.0 between patches, so grain can jitter while the trend still
    // darkens.
    EXPECT_LE(mean, previous + 1.0) << "patch " << step;
    previous = mean;
  }
  const double corner = MeanOver(PageWidth - 16, PageHeight - 16, 16, 16);
  EXPECT_NEAR(corner, 177, 4);
}

// Every pixel outside the fold square must be at least 173; only the fold may go darker.
TEST_F(PaperTexture, HasNothingBelow173OutsideTheFoldSquare) {
  for (int y = 0; y < PageHeight; ++y) {
    for (int x = 0; x < PageWidth; ++x) {
      if (!InFoldSquare(x, y)) {
        ASSERT_GE(At(x, y), 173) << x << "," << y;
      }
    }
  }
}

TEST_F(PaperTexture, DrawsTheFoldWithinTheHoleOutline) {
  for (int y = 16; y <= 47; ++y) {
    for (int x = 592; x <= 623; ++x) {
      if (At(x, y) < 173) {
        EXPECT_TRUE(InHole(x, y)) << "dark fold pixel outside the hole at " << x << "," << y;
      }
    }
  }
  // The dark band follows the hole's upper edge and its diagonal.
  for (int row = 0; row < 32; ++row) {
    // The first pixel of every hole row must be dark, so the band traces the hole's left edge all
    // the way down.
    EXPECT_LT(At(HoleSpans[row][0], HoleTop + row), 173) << "left end of hole row " << row;
  }
  for (int x = HoleSpans[0][0]; x < HoleSpans[0][0] + HoleSpans[0][1]; ++x) {
    EXPECT_LT(At(x, HoleTop), 173) << "top of the hole at x " << x;
  }
}

TEST_F(PaperTexture, PutsTheDarkestBandAtTheFoldsTopLeftAndTheLightUndersideToTheRight) {
  int darkest = 0;
  for (int y = 16; y <= 47; ++y) {
    for (int x = 592; x <= 623; ++x) {
      // The darkest pixels, 99 and below, must sit no further right than x 600 and no lower than y
      // 24.
      if (At(x, y) <= 99) {
        ++darkest;
        EXPECT_LE(x, 600) << y;
        EXPECT_LE(y, 24) << x;
      }
    }
  }
  EXPECT_GT(darkest, 0);
  // The underside brightens from about 189 near the band to white at its lower right.
  EXPECT_NEAR(MeanOver(599, 20, 4, 2), 192, 10);
  // The bottom-right corner of the underside must average at least 245, close to white.
  EXPECT_GE(MeanOver(619, 38, 3, 3), 245);
}

}  // namespace
}  // namespace washi::testing
