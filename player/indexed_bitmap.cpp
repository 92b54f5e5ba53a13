/*
 * Builds zero-filled palette pictures, reads a pixel's colour with bounds and palette checks,
 * widens packed depths to one byte a pixel, and makes the grey palette.
 */
#include "player/indexed_bitmap.h"

#include <utility>

namespace washi {

IndexedBitmap::IndexedBitmap(int32_t width, int32_t height, int32_t bitsPerPixel,
                             std::vector<uint32_t> palette)
    : Width(width), Height(height), BitsPerPixel(bitsPerPixel), Palette(std::move(palette)) {
  Bits.assign(static_cast<size_t>(RowBytes()) * static_cast<size_t>(height), 0);
}

int64_t IndexedBitmap::Colour(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return -1;
  if (BitsPerPixel != 1 && BitsPerPixel != 4 && BitsPerPixel != 8) return -1;
  const uint8_t index = Index(x, y);
  if (index >= Palette.size()) return -1;
  return Palette[index];
}

void IndexedBitmap::ConvertTo8Bits() {
  if (BitsPerPixel != 1 && BitsPerPixel != 4) return;
  // Rows become exactly Width bytes, the 8-bit RowBytes, so Row and Index still work after the
  // change.
  std::vector<uint8_t> bytes(static_cast<size_t>(Width) * static_cast<size_t>(Height));
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) bytes[static_cast<size_t>(y) * Width + x] = Index(x, y);
  Bits = std::move(bytes);
  BitsPerPixel = 8;
}

std::vector<uint32_t> GreyPalette() {
  std::vector<uint32_t> palette(256);
  // Multiplying by 0x010101 repeats i in red, green and blue: 128 gives 0x808080.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
  return palette;
}

}  // namespace washi
