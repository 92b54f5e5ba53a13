#include "player/bitmap24.h"

#include <cstring>
#include <new>

namespace washi {

Bitmap24::Bitmap24(int32_t width, int32_t height) : width_(width), height_(height) {
  const size_t bytes = RowBytes() * static_cast<size_t>(height);
  pixels_.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));
  if (pixels_ == nullptr && bytes != 0) throw std::bad_alloc();
}

void Bitmap24::Fill(uint8_t blue, uint8_t green, uint8_t red) {
  // Window-sized pictures are filled at start-up, before the first frame:
  // a grey is one memset, a colour one row of pixels copied to the others.
  const size_t rowBytes = RowBytes();
  const size_t bytes = rowBytes * static_cast<size_t>(height_);
  if (bytes == 0) return;
  if (blue == green && green == red) {
    std::memset(pixels_.get(), blue, bytes);
    return;
  }
  uint8_t* first = pixels_.get();
  for (size_t i = 0; i + 2 < rowBytes; i += 3) {
    first[i] = blue;
    first[i + 1] = green;
    first[i + 2] = red;
  }
  for (size_t at = rowBytes; at < bytes; at += rowBytes) std::memcpy(first + at, first, rowBytes);
}

}  // namespace washi
