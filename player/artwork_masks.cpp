/*
 * Builds the window's masks, in which index 0 marks kept pixels: a full shape losing only its
 * top-left pixel, and a compact shape and a one-bit click-through map that keep the page less its
 * two top corners and the dog-ear hole.
 */
#include "player/artwork.h"
#include "player/dog_ear.h"
#include "player/window_geometry.h"

namespace washi {

namespace {

// Columns 0-639 and rows 0-367, less the two top corners and the dog-ear.
bool InCompactShape(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= PageColumns || y >= PageBottom) return false;
  if (y == 0 && (x == 0 || x == PageColumns - 1)) return false;
  return !InDogEar(x, y);
}

}  // namespace

IndexedBitmap MakeFullShapeMask() {
  IndexedBitmap mask(WindowWidth, WindowHeight, 8, {0x000000, 0xFFFFFF});
  mask.SetIndex(0, 0, 1);
  return mask;
}

IndexedBitmap MakeCompactShapeMask() {
  IndexedBitmap mask(PageColumns, PageBottom, 8, GreyPalette());
  for (int32_t y = 0; y < PageBottom; ++y)
    for (int32_t x = 0; x < PageColumns; ++x) mask.SetIndex(x, y, InCompactShape(x, y) ? 0 : 255);
  return mask;
}

IndexedBitmap MakeClickThroughMap() {
  IndexedBitmap map(WindowWidth, WindowHeight, 1, {0x000000, 0xFFFFFF});
  for (int32_t y = 0; y < WindowHeight; ++y)
    for (int32_t x = 0; x < WindowWidth; ++x) map.SetIndex(x, y, InCompactShape(x, y) ? 0 : 1);
  return map;
}

}  // namespace washi
