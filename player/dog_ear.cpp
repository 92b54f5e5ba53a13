#include "player/dog_ear.h"

#include <cstring>
#include <iterator>

#include "player/window_geometry.h"

namespace washi {

bool InDogEar(int32_t x, int32_t y) {
  // Asked for every pixel of two window-sized masks before the first frame:
  // the row picks its span directly instead of walking the table.
  constexpr auto rows = static_cast<int32_t>(std::size(DogEarSpans)) - 1;
  static_assert(DogEarSpans[rows].Start == DogEarEnd);
  const int32_t r = y - DogEarFirstWindowRow;
  if (r < 0 || r >= rows) return false;
  return x >= DogEarSpans[r].Start && x < DogEarSpans[r].Start + DogEarSpans[r].Length;
}

void CopyDogEar(const Bitmap24& backdrop, Bitmap24& frameBuffer) {
  for (int32_t r = 0; DogEarSpans[r].Start != DogEarEnd; ++r) {
    const DogEarSpan& span = DogEarSpans[r];
    const uint8_t* from = backdrop.ScanLine(r + DogEarFirstWindowRow) + static_cast<size_t>(span.Start) * 3;
    uint8_t* to = frameBuffer.ScanLine(r + DogEarFirstWindowRow - TitleStripHeight) +
                  static_cast<size_t>(span.Start) * 3;
    std::memcpy(to, from, static_cast<size_t>(span.Length) * 3);
  }
}

}  // namespace washi
