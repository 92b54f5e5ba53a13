/*
 * Describes the dog-ear as per-row pixel spans, ending at an entry whose Start is DogEarEnd.
 * InDogEar tests whether a window point lies in a span. CopyDogEar copies the same spans of the
 * captured backdrop into the page frame buffer.
 */
#include "shell/dog_ear.h"

#include <cstring>

#include "shell/window_geometry.h"

namespace washi {

bool InDogEar(int32_t x, int32_t y) {
  for (int32_t r = 0; DogEarSpans[r].Start != DogEarEnd; ++r) {
    if (y != r + DogEarFirstWindowRow) continue;
    return x >= DogEarSpans[r].Start && x < DogEarSpans[r].Start + DogEarSpans[r].Length;
  }
  return false;
}

void CopyDogEar(const Bitmap24& backdrop, Bitmap24& frameBuffer) {
  for (int32_t r = 0; DogEarSpans[r].Start != DogEarEnd; ++r) {
    const DogEarSpan& span = DogEarSpans[r];
    const uint8_t* from = backdrop.ScanLine(r + DogEarFirstWindowRow) + static_cast<size_t>(span.Start) * 3;
    // The frame buffer starts below the title strip, so the same window row lies TitleStripHeight
    // rows higher in it.
    uint8_t* to = frameBuffer.ScanLine(r + DogEarFirstWindowRow - TitleStripHeight) +
                  static_cast<size_t>(span.Start) * 3;
    std::memcpy(to, from, static_cast<size_t>(span.Length) * 3);
  }
}

}  // namespace washi
