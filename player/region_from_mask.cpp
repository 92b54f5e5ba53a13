#include "player/region_from_mask.h"

namespace washi {

std::optional<WindowRegion> RegionFromMask(IndexedBitmap& bitmap) {
  if (bitmap.BitsPerPixel == 1 || bitmap.BitsPerPixel == 4) bitmap.ConvertTo8Bits();
  if (bitmap.BitsPerPixel != 8 || bitmap.Width <= 0 || bitmap.Height <= 0) return std::nullopt;

  // Indices are compared, never colours: two palette entries of one colour
  // are still different pixels of the mask.
  const uint8_t key = bitmap.Row(0)[0];
  WindowRegion region;
  for (int32_t y = 0; y < bitmap.Height; ++y) {
    const uint8_t* row = bitmap.Row(y);
    int32_t start = -1;
    for (int32_t x = 0; x < bitmap.Width; ++x) {
      if (row[x] == key && start >= 0) {
        region.push_back({start, y, x, y + 1});
        start = -1;
      } else if (row[x] != key && start < 0) {
        start = x;
      }
    }
    if (start >= 0) region.push_back({start, y, bitmap.Width, y + 1});
  }
  if (region.empty()) return std::nullopt;
  return region;
}

}  // namespace washi
