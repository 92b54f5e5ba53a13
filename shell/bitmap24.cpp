#include "shell/bitmap24.h"

namespace washi {

Bitmap24::Bitmap24(int32_t width, int32_t height)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * 3 * static_cast<size_t>(height), 0) {}

void Bitmap24::Fill(uint8_t blue, uint8_t green, uint8_t red) {
  for (size_t i = 0; i + 2 < pixels_.size(); i += 3) {
    pixels_[i] = blue;
    pixels_[i + 1] = green;
    pixels_[i + 2] = red;
  }
}

}  // namespace washi
