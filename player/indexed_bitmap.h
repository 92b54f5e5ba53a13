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
  // Inline: the form's artwork is made a pixel at a time before the first frame.
  uint8_t Index(int32_t x, int32_t y) const {
    const uint8_t* row = Row(y);
    switch (BitsPerPixel) {
      case 1:
        return static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
      case 4:
        return static_cast<uint8_t>((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
      case 8:
        return row[x];
      default:
        return 0;
    }
  }
  void SetIndex(int32_t x, int32_t y, uint8_t index) {
    uint8_t* row = Row(y);
    switch (BitsPerPixel) {
      case 1: {
        const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>((index & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
      }
      case 4: {
        const int shift = (x & 1) ? 0 : 4;
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & ~(15 << shift)) | ((index & 15) << shift));
        break;
      }
      case 8:
        row[x] = index;
        break;
      default:
        break;
    }
  }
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
