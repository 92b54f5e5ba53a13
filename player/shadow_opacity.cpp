/*
 * Builds the per-pixel opacity the compositor uses for the live shadow, in row-major order.
 */
#include "player/shadow_opacity.h"

#include "player/dog_ear.h"
#include "player/window_geometry.h"

namespace washi {

std::vector<uint8_t> MakeWindowOpacity(const IndexedBitmap& shading) {
  std::vector<uint8_t> opacity(static_cast<size_t>(WindowWidth) * WindowHeight);
  for (int32_t y = 0; y < WindowHeight; ++y) {
    const uint8_t* multipliers = shading.Row(y);
    for (int32_t x = 0; x < WindowWidth; ++x) {
      // The page outside the dog-ear is fully opaque. Elsewhere, for example, m = 128 gives ((128
      // * 255) + 128) >> 8 = 128.
      const bool page = x < PageColumns && y < PageBottom && !InDogEar(x, y);
      opacity[static_cast<size_t>(y) * WindowWidth + x] = page ? 255 : ShadowOpacity(multipliers[x]);
    }
  }
  return opacity;
}

}  // namespace washi
