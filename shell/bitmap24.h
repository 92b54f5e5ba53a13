#pragma once

// A 24-bit picture (bytes blue, green, red) stored bottom-up, as desktop
// bitmaps traditionally are: row 0 is the top row as displayed and lies last
// in memory, so a row's successor lies before it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace washi {

class Bitmap24 {
 public:
  Bitmap24(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // The row `row` pixels down from the top.
  uint8_t* ScanLine(int32_t row) { return pixels_.data() + Offset(row); }
  const uint8_t* ScanLine(int32_t row) const { return pixels_.data() + Offset(row); }
  // From a row to the one below it, in bytes.
  std::ptrdiff_t Stride() const { return -static_cast<std::ptrdiff_t>(RowBytes()); }
  size_t RowBytes() const { return static_cast<size_t>(width_) * 3; }
  void Fill(uint8_t blue, uint8_t green, uint8_t red);

 private:
  size_t Offset(int32_t row) const { return static_cast<size_t>(height_ - 1 - row) * RowBytes(); }

  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace washi
