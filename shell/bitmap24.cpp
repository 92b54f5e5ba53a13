/*
 * Creates the zeroed bottom-up 24-bit pixel store and fills it with one colour.
 */
#include "shell/bitmap24.h"

#include <new>

namespace washi {

Bitmap24::Bitmap24(int32_t width, int32_t height) : width_(width), height_(height) {
  const size_t bytes = RowBytes() * static_cast<size_t>(height);
  pixels_.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));
  if (pixels_ == nullptr && bytes != 0) throw std::bad_alloc();
}

void Bitmap24::Fill(uint8_t blue, uint8_t green, uint8_t red) {
  const size_t bytes = RowBytes() * static_cast<size_t>(height_);
  // Rows carry no padding, so one pass over every three bytes covers all rows.
  for (size_t i = 0; i + 2 < bytes; i += 3) {
    pixels_[i] = blue;
    pixels_[i + 1] = green;
    pixels_[i + 2] = red;
  }
}

}  // namespace washi
