// The window shapes built from the mask pictures, and the generated artwork
// measured against the window's geometry.

#include <gtest/gtest.h>

#include <set>

#include "player/artwork.h"
#include "player/dog_ear.h"
#include "player/region_from_mask.h"

namespace washi {
namespace {

// Collects, in the region's own order, every rectangle whose top edge is row y. The tests expect
// one-pixel-high runs, so the result is that row's runs, and a row with no runs gives an empty
// vector.
std::vector<RegionRect> RowOf(const WindowRegion& region, int32_t y) {
  std::vector<RegionRect> row;
  for (const RegionRect& rect : region)
    if (rect.Top == y) row.push_back(rect);
  return row;
}

// A mask pixel is left out when its index matches the index at (0, 0), so only the top-left pixel
// falls away here. Rectangles read {Left, Top, Right, Bottom}, with Right and Bottom exclusive.
TEST(RegionFromMask, FullShapeIsEverythingButTheTopLeftPixel) {
  IndexedBitmap image1 = MakeFullShapeMask();
  const std::optional<WindowRegion> region = RegionFromMask(image1);
  ASSERT_TRUE(region);
  // 384 rows with one run each give 384 rectangles, listed top to bottom, so rectangle y is row y.
  ASSERT_EQ(region->size(), 384u);
  EXPECT_EQ((*region)[0], (RegionRect{1, 0, 656, 1}));
  // Every row after the first runs the full width, 0 to 656.
  for (int32_t y = 1; y < 384; ++y) EXPECT_EQ((*region)[y], (RegionRect{0, y, 656, y + 1}));
}

// The 640 x 368 mask loses its two top corners in row 0, and a cut-out near the top right splits
// rows 32 to 63 into two runs.
TEST(RegionFromMask, CompactShapeRows) {
  IndexedBitmap image2 = MakeCompactShapeMask();
  const std::optional<WindowRegion> region = RegionFromMask(image2);
  ASSERT_TRUE(region);
  struct RowCase {
    int32_t y;
    std::vector<RegionRect> rects;
  };
  // The gap moves with the row: 597 to 620 in row 32, 593 to 624 in row 36, and 618 to 622 in row
  // 63.
  const RowCase kRows[] = {
      {0, {{1, 0, 639, 1}}},
      {1, {{0, 1, 640, 2}}},
      {31, {{0, 31, 640, 32}}},
      {32, {{0, 32, 597, 33}, {620, 32, 640, 33}}},
      {36, {{0, 36, 593, 37}, {624, 36, 640, 37}}},
      {63, {{0, 63, 618, 64}, {622, 63, 640, 64}}},
      {64, {{0, 64, 640, 65}}},
      {367, {{0, 367, 640, 368}}},
  };
  for (const RowCase& row : kRows) EXPECT_EQ(RowOf(*region, row.y), row.rects) << "row " << row.y;
  // 400 rectangles is one for each of the 368 rows, plus 32 second runs like those in the sampled
  // rows 32 to 63.
  EXPECT_EQ(region->size(), 368u + 32u);
  // Row 368 lies past the mask's last row, 367.
  EXPECT_TRUE(RowOf(*region, 368).empty());
}

// The mask is widened in place, so RegionFromMask changes the caller's picture as well as reading
// it.
TEST(RegionFromMask, ShallowPicturesAreWidenedAndKeepTheirPixels) {
  // 1 bit: key index 0 at (0, 0); 4 bits likewise.
  for (int32_t bits : {1, 4}) {
    // Pixel (0, 0) keeps index 0, which makes index 0 the key. Index 1 marks the pixels that stay.
    IndexedBitmap mask(10, 2, bits, {0x000000, 0xFFFFFF, 0x00FF00});
    mask.SetIndex(3, 0, 1);
    mask.SetIndex(4, 0, 1);
    mask.SetIndex(9, 1, 1);
    const std::optional<WindowRegion> region = RegionFromMask(mask);
    EXPECT_EQ(mask.BitsPerPixel, 8) << bits << " bits";
    EXPECT_EQ(mask.Index(4, 0), 1);
    ASSERT_TRUE(region) << bits << " bits";
    // Row 0's adjacent pixels 3 and 4 merge into one run, {3, 0, 5, 1}.
    EXPECT_EQ(*region, (WindowRegion{{3, 0, 5, 1}, {9, 1, 10, 2}})) << bits << " bits";
  }
}

// A 24-bit picture yields no region. So does an 8-bit picture left as constructed, so an empty
// result comes back as no region, not as an empty one.
TEST(RegionFromMask, NoRegionForOtherDepthsOrAPictureOfKeyPixelsOnly) {
  IndexedBitmap deep(4, 4, 24, {});
  EXPECT_FALSE(RegionFromMask(deep));
  IndexedBitmap flat(4, 4, 8, GreyPalette());
  EXPECT_FALSE(RegionFromMask(flat));
}

// The key is compared by palette index, not by colour: pixel 1 stays and pixel 2, at index 0, is
// dropped.
TEST(RegionFromMask, IndicesCountNotColours) {
  // Indices 0 and 1 are the same colour and still differ.
  IndexedBitmap mask(3, 1, 8, {0x808080, 0x808080});
  mask.SetIndex(1, 0, 1);
  const std::optional<WindowRegion> region = RegionFromMask(mask);
  ASSERT_TRUE(region);
  EXPECT_EQ(*region, (WindowRegion{{1, 0, 2, 1}}));
}

// Black pixels in the 656 x 384 map must be exactly the pixels inside the compact region, and
// every other pixel must be white.
TEST(Artwork, ClickThroughMapIsTheCompactShapeExactly) {
  const IndexedBitmap map = MakeClickThroughMap();
  IndexedBitmap image2 = MakeCompactShapeMask();
  const WindowRegion compact = *RegionFromMask(image2);
  // Expands each run of the region into the set of its pixel coordinates.
  std::set<std::pair<int32_t, int32_t>> inside;
  for (const RegionRect& rect : compact)
    for (int32_t x = rect.Left; x < rect.Right; ++x) inside.insert({x, rect.Top});

  ASSERT_EQ(map.BitsPerPixel, 1);
  ASSERT_EQ(map.Width, 656);
  ASSERT_EQ(map.Height, 384);
  int white = 0;
  for (int32_t y = 0; y < 384; ++y)
    for (int32_t x = 0; x < 656; ++x) {
      const bool black = map.Colour(x, y) == 0;
      if (!black) {
        ++white;
        EXPECT_EQ(map.Colour(x, y), 0xFFFFFF);
      }
      // An ASSERT stops at the first wrong pixel instead of reporting thousands.
      ASSERT_EQ(black, inside.count({x, y}) != 0) << x << "," << y;
    }
  // The 16384 pixels outside the 640 x 368 page, plus 651 key pixels inside it, give 17035. The
  // 651 are the 2 top corners and the 649 dog-ear pixels.
  EXPECT_EQ(white, 17035);
}

TEST(Artwork, DogEarSpansCover649Pixels) {
  int pixels = 0;
  int rows = 0;
  // The table ends at the entry whose Start is DogEarEnd. The 32 entries match the 32 split rows.
  for (int32_t r = 0; DogEarSpans[r].Start != DogEarEnd; ++r, ++rows) pixels += DogEarSpans[r].Length;
  EXPECT_EQ(rows, 32);
  EXPECT_EQ(pixels, 649);
}

TEST(Artwork, MaskPicturesHaveTheirKeyPixels) {
  const IndexedBitmap image1 = MakeFullShapeMask();
  EXPECT_EQ(image1.BitsPerPixel, 8);
  // In the full-shape mask, index 1 at (0, 0) is the key and index 0 is the shape.
  EXPECT_EQ(image1.Index(0, 0), 1);
  EXPECT_EQ(image1.Index(1, 0), 0);
  const IndexedBitmap image2 = MakeCompactShapeMask();
  EXPECT_EQ((std::array{image2.Width, image2.Height, image2.BitsPerPixel}), (std::array{640, 368, 8}));
  // In the compact mask, index 255 marks the key pixels (both top corners and the cut-out at (600,
  // 40)), and 0 marks the page.
  for (auto [x, y, level] : {std::tuple{0, 0, 255}, {639, 0, 255}, {600, 40, 255}, {1, 0, 0}, {300, 367, 0}})
    EXPECT_EQ(image2.Index(x, y), level) << x << "," << y;
  EXPECT_EQ(image2.Colour(0, 0), 0xFFFFFF);
}

TEST(Artwork, ShadingValuesFollowTheStrips) {
  const IndexedBitmap image3 = MakeShading();
  // The shading covers the whole window. The page takes 640 x 368 of it, and strips of 16 pixels
  // run along the right and the bottom.
  EXPECT_EQ((std::array{image3.Width, image3.Height, image3.BitsPerPixel}), (std::array{656, 384, 8}));
  struct Case {
    int32_t x, y;
    int expected;
    const char* what;
  };
  const Case kCases[] = {
      {640, 200, 99, "right strip next to the page"},
      {655, 200, 255, "right strip at the window's edge"},
      {640, 0, 255, "right strip faded out at its top"},
      {300, 368, 107, "bottom strip below the page"},
      {300, 383, 255, "bottom strip at the window's edge"},
      {0, 368, 255, "bottom strip faded out at its left end"},
      {655, 383, 255, "far corner"},
  };
  for (const Case& c : kCases) EXPECT_EQ(image3.Index(c.x, c.y), c.expected) << c.what;
  // Both strips brighten towards the window's edge and towards their far end.
  for (int32_t x = 641; x < 656; ++x) EXPECT_GT(image3.Index(x, 200), image3.Index(x - 1, 200));
  for (int32_t y = 369; y < 384; ++y) EXPECT_GT(image3.Index(300, y), image3.Index(300, y - 1));
  // Values do not rise as the strip moves away from its end. They start at 255 at y 0, where the
  // strip fades out.
  for (int32_t y = 1; y < 20; ++y) EXPECT_LE(image3.Index(640, y), image3.Index(640, y - 1));
  for (int32_t x = 1; x < 20; ++x) EXPECT_LE(image3.Index(x, 370), image3.Index(x - 1, 370));

  // The box x 590 to 624, y 32 to 63 encloses every dog-ear gap seen in the compact shape's rows.
  int darkest = 255;
  int lightest = 0;
  for (int32_t y = 32; y < 64; ++y)
    for (int32_t x = 590; x < 625; ++x)
      if (InDogEar(x, y)) {
        darkest = std::min<int>(darkest, image3.Index(x, y));
        lightest = std::max<int>(lightest, image3.Index(x, y));
      }
  EXPECT_EQ(darkest, 90);
  EXPECT_EQ(lightest, 255);
}

TEST(Artwork, TitleStripHasItsCloseBox) {
  const IndexedBitmap image3 = MakeShading();
  // The frame is the index at the box's top-left corner. The box is 10 x 10, from (625, 3) to
  // (634, 12), and all four edges must carry that index.
  const uint8_t frame = image3.Index(625, 3);
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(image3.Index(625 + i, 3), frame);
    EXPECT_EQ(image3.Index(625 + i, 12), frame);
    EXPECT_EQ(image3.Index(625, 3 + i), frame);
    EXPECT_EQ(image3.Index(634, 3 + i), frame);
  }
  // The cross: both diagonals darker than the box's face.
  const uint8_t face = image3.Index(629, 5);
  EXPECT_LT(image3.Index(627, 5), face);
  EXPECT_LT(image3.Index(632, 5), face);
  EXPECT_LT(image3.Index(627, 10), face);
  EXPECT_LT(image3.Index(632, 10), face);
  // Outside the box, the bar.
  EXPECT_NE(image3.Index(624, 7), frame);
  EXPECT_NE(image3.Index(635, 7), frame);
  // Some ink at the left end: the title.
  int ink = 0;
  for (int32_t y = 2; y < 14; ++y)
    for (int32_t x = 4; x < 40; ++x) ink += image3.Index(x, y) < 100;
  EXPECT_GT(ink, 20);
}

TEST(Artwork, PenCursorIsTwoColoursWithItsTipAtTheHotSpot) {
  const CursorImage pen = MakePenCursor();
  EXPECT_EQ(pen.HotX, 1);
  EXPECT_EQ(pen.HotY, 30);
  // Pixels run row by row, 32 to a row, so 30 * 32 + 1 is the hot spot (1, 30).
  EXPECT_EQ(pen.Pixels[30 * 32 + 1], CursorImage::Black);
  // One slot for each pixel kind, indexed by the pixel's own value.
  int counts[3] = {};
  for (uint8_t pixel : pen.Pixels) ++counts[pixel];
  EXPECT_GT(counts[CursorImage::Black], 0);
  EXPECT_GT(counts[CursorImage::White], 0);
  EXPECT_GT(counts[CursorImage::Clear], 500) << "a pen, not a block";
}

}  // namespace
}  // namespace washi
