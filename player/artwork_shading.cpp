#include <algorithm>
#include <cmath>

#include "player/artwork.h"
#include "player/dog_ear.h"
#include "player/title_strip_art.h"
#include "player/window_geometry.h"

namespace washi {

namespace {

constexpr int32_t StripWidth = 16;
constexpr int32_t RightStripNear = 99;    // next to the page
constexpr int32_t BottomStripNear = 107;  // below the page
constexpr int32_t DogEarDarkest = 90;
constexpr int32_t Clear = 255;
// The shadow falls to the lower right: towards the top of the right strip
// and the left end of the bottom strip it fades out over this many pixels.
constexpr int32_t FadeLength = 16;

uint8_t Level(double value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// From `near` at distance 0 from the page to 255 at distance 15.
double Across(int32_t nearValue, int32_t distance) {
  return nearValue + (Clear - nearValue) * static_cast<double>(distance) / (StripWidth - 1);
}

// Eases `value` back to 255 as `fromEnd` goes from FadeLength down to 0.
double Faded(double value, int32_t fromEnd) {
  const double strength = std::min(fromEnd, FadeLength) / static_cast<double>(FadeLength);
  return Clear - (Clear - value) * strength;
}

}  // namespace

IndexedBitmap MakeShading() {
  IndexedBitmap shading(WindowWidth, WindowHeight, 8, GreyPalette());
  for (int32_t y = 0; y < WindowHeight; ++y)
    for (int32_t x = 0; x < WindowWidth; ++x) {
      double value = Clear;
      if (x >= PageColumns && y < PageBottom) {
        value = Faded(Across(RightStripNear, x - PageColumns), y);
      } else if (y >= PageBottom && x < PageColumns) {
        value = Faded(Across(BottomStripNear, y - PageBottom), x);
      } else if (y >= PageBottom) {
        // The corner: round, so that the two strips meet softly.
        const double distance = std::hypot(x - PageColumns, y - PageBottom);
        value = Across((RightStripNear + BottomStripNear) / 2, 0) +
                (Clear - (RightStripNear + BottomStripNear) / 2) * std::min(distance, 15.0) / 15.0;
      }
      shading.SetIndex(x, y, Level(value));
    }

  // The folded corner's shadow: darkest along the fold on the left of each
  // span, clear at the page side on its right.
  for (int32_t r = 0; DogEarSpans[r].Start != DogEarEnd; ++r) {
    const DogEarSpan& span = DogEarSpans[r];
    for (int32_t i = 0; i < span.Length; ++i) {
      const double t = span.Length > 1 ? static_cast<double>(i) / (span.Length - 1) : 1.0;
      shading.SetIndex(span.Start + i, r + DogEarFirstWindowRow,
                       Level(DogEarDarkest + (Clear - DogEarDarkest) * t));
    }
  }

  DrawTitleStrip(shading);
  return shading;
}

}  // namespace washi
