#pragma once

// A 24-bit picture (bytes blue, green, red) stored bottom-up, as desktop
// bitmaps traditionally are: row 0 is the top row as displayed and lies last
// in memory, so a row's successor lies before it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace washi {

class Bitmap24 {
 public:
  Bitmap24(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // The row `row` pixels down from the top.
  uint8_t* ScanLine(int32_t row) { return pixels_.get() + Offset(row); }
  const uint8_t* ScanLine(int32_t row) const { return pixels_.get() + Offset(row); }
  // From a row to the one below it, in bytes.
  std::ptrdiff_t Stride() const { return -static_cast<std::ptrdiff_t>(RowBytes()); }
  size_t RowBytes() const { return static_cast<size_t>(width_) * 3; }
  void Fill(uint8_t blue, uint8_t green, uint8_t red);

 private:
  size_t Offset(int32_t row) const { return static_cast<size_t>(height_ - 1 - row) * RowBytes(); }

  struct Free {
    void operator()(uint8_t* pixels) const { std::free(pixels); }
  };

  int32_t width_;
  int32_t height_;
  // Black at first. From calloc rather than a zero-filled vector: a picture
  // of the window's size comes as fresh pages of the system, which are zero
  // already, so that none is touched (and none held) before it is drawn on.
  // The player makes several at start, some not drawn on until the reader
  // looks back.
  std::unique_ptr<uint8_t[], Free> pixels_;
};

}  // namespace washi
