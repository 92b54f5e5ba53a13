#include "shell/pixel_rows.h"

#include <bit>
#include <cstring>

namespace washi {

void ExpandBgrToBgrx(const uint8_t* bgr, uint8_t* bgrx, int32_t pixels) {
  // A word a pixel instead of a byte a channel: each load also takes the
  // next pixel's blue, which the mask clears. The last pixel has no next one
  // to read into, so it is copied byte by byte.
  constexpr uint32_t ColourBytes = std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;
  int32_t i = 0;
  for (; i + 1 < pixels; ++i, bgr += 3, bgrx += 4) {
    uint32_t word;
    std::memcpy(&word, bgr, 4);
    word &= ColourBytes;
    std::memcpy(bgrx, &word, 4);
  }
  for (; i < pixels; ++i, bgr += 3, bgrx += 4) {
    bgrx[0] = bgr[0];
    bgrx[1] = bgr[1];
    bgrx[2] = bgr[2];
    bgrx[3] = 0;
  }
}

}  // namespace washi
