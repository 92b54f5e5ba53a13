#include <cmath>

#include "player/artwork.h"

namespace washi {

namespace {

constexpr int32_t TipX = 1;
constexpr int32_t TipY = 30;
constexpr double NibLength = 7.0;     // the cone from the tip to the shaft
constexpr double ShaftLength = 37.0;  // from the tip to the cap
constexpr double HalfWidth = 3.2;
constexpr double BandFrom = 10.0;  // the dark ring where nib meets shaft
constexpr double BandTo = 11.5;

// Where a pixel lies relative to the pen's axis, which runs from the tip
// up and to the right at 45 degrees: `along` from the tip, `across` from
// the axis.
struct PenPlace {
  double along;
  double across;
};

PenPlace Place(int32_t x, int32_t y) {
  const double dx = x - TipX;
  const double dy = y - TipY;
  return {(dx - dy) / std::sqrt(2.0), (dx + dy) / std::sqrt(2.0)};
}

bool InPen(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= CursorImage::Size || y >= CursorImage::Size) return false;
  const PenPlace p = Place(x, y);
  if (p.along < -0.5 || p.along > ShaftLength) return false;
  const double halfWidth = p.along < NibLength ? HalfWidth * std::max(p.along, 0.0) / NibLength : HalfWidth;
  return std::abs(p.across) <= halfWidth + 0.5;
}

}  // namespace

CursorImage MakePenCursor() {
  CursorImage cursor;
  cursor.HotX = TipX;
  cursor.HotY = TipY;
  for (int32_t y = 0; y < CursorImage::Size; ++y)
    for (int32_t x = 0; x < CursorImage::Size; ++x) {
      if (!InPen(x, y)) continue;
      const PenPlace p = Place(x, y);
      const bool outline = !InPen(x - 1, y) || !InPen(x + 1, y) || !InPen(x, y - 1) || !InPen(x, y + 1);
      const bool dark = outline || p.along < 3.0 || (p.along >= BandFrom && p.along <= BandTo);
      cursor.Pixels[y * CursorImage::Size + x] = dark ? CursorImage::Black : CursorImage::White;
    }
  // The hot spot is the pen's point, whatever the rounding above made of it.
  cursor.Pixels[TipY * CursorImage::Size + TipX] = CursorImage::Black;
  return cursor;
}

}  // namespace washi
