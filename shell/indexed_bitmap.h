#pragma once

// A palette picture of 1, 4 or 8 bits a pixel, rows top-down and packed
// with the leftmost pixel in the highest bits. The form's mask and shading
// pictures are kept in this form.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace washi {

struct IndexedBitmap {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerPixel = 8;       // 1, 4 or 8; anything else holds no readable pixels
  std::vector<uint32_t> Palette;  // 0xRRGGBB per index
  std::vector<uint8_t> Bits;      // Height rows of RowBytes() bytes

  IndexedBitmap() = default;
  IndexedBitmap(int32_t width, int32_t height, int32_t bitsPerPixel, std::vector<uint32_t> palette);

  int32_t RowBytes() const { return (Width * BitsPerPixel + 7) / 8; }
  uint8_t* Row(int32_t y) { return Bits.data() + static_cast<size_t>(y) * RowBytes(); }
  const uint8_t* Row(int32_t y) const { return Bits.data() + static_cast<size_t>(y) * RowBytes(); }

  // The palette index at (x, y); the caller keeps (x, y) inside the picture.
  uint8_t Index(int32_t x, int32_t y) const;
  void SetIndex(int32_t x, int32_t y, uint8_t index);
  // The colour at (x, y) as 0xRRGGBB, or -1 for a pixel outside the picture
  // or the palette, as a canvas reports a pixel it cannot read.
  int64_t Colour(int32_t x, int32_t y) const;

  // Repacks 1- or 4-bit pixels as one byte each, keeping indices and
  // palette; other depths are left alone.
  void ConvertTo8Bits();
};

// A palette of 256 greys: entry i is grey level i.
std::vector<uint32_t> GreyPalette();

}  // namespace washi
