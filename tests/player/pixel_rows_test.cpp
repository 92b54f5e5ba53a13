// Rows widened for the screen and narrowed back from it: every pixel keeps
// its three colour bytes (and gets a zero fourth), whatever the row's width
// and on every path the machine has, and nothing outside the two rows is
// read or written (the sanitizer build sees to the buffers' ends).

#include "player/pixel_rows.h"

#include <gtest/gtest.h>

#include <memory>

namespace washi::testing {
namespace {

TEST(PixelRows, EveryPixelKeepsItsColoursBothWays) {
  // No pixel, one (only the byte-by-byte tail), two (one word and the tail),
  // widths either side of where the shuffles hand over to the tail, an odd
  // width and the page's and the window's widths.
  const int32_t widths[] = {0, 1, 2, 5, 6, 7, 9, 10, 641, 640, 656};
  for (const DrawPath path : AllDrawPaths) {
    if (!DrawPathAvailable(path)) continue;
    for (const int32_t pixels : widths) {
      SCOPED_TRACE(::testing::Message() << "path " << static_cast<int>(path) << ", " << pixels << " pixels");
      // Exactly as large as the rows, on the heap, so that reading or writing
      // past either end is caught.
      const auto bgr = std::make_unique<uint8_t[]>(static_cast<size_t>(pixels) * 3);
      const auto bgrx = std::make_unique<uint8_t[]>(static_cast<size_t>(pixels) * 4);
      for (int32_t i = 0; i < pixels * 3; ++i) bgr[i] = static_cast<uint8_t>(0xFF - i * 7);
      for (int32_t i = 0; i < pixels * 4; ++i) bgrx[i] = 0xAA;

      ExpandBgrToBgrx(bgr.get(), bgrx.get(), pixels, path);
      for (int32_t p = 0; p < pixels; ++p) {
        for (int32_t c = 0; c < 3; ++c)
          ASSERT_EQ(bgrx[p * 4 + c], bgr[p * 3 + c]) << "widened pixel " << p << ", byte " << c;
        ASSERT_EQ(bgrx[p * 4 + 3], 0) << "widened pixel " << p;
      }

      // Back from the screen the fourth byte is anything: it is dropped.
      for (int32_t p = 0; p < pixels; ++p) bgrx[p * 4 + 3] = static_cast<uint8_t>(p * 13 + 1);
      const auto narrowed = std::make_unique<uint8_t[]>(static_cast<size_t>(pixels) * 3);
      PackBgrxToBgr(bgrx.get(), narrowed.get(), pixels, path);
      for (int32_t i = 0; i < pixels * 3; ++i) ASSERT_EQ(narrowed[i], bgr[i]) << "narrowed byte " << i;
    }
  }
}

}  // namespace
}  // namespace washi::testing
