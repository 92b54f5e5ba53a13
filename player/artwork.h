#pragma once

// The form's pictures and its cursor, drawn by code so that they follow the
// window's geometry exactly and come out the same on every build.

#include "player/indexed_bitmap.h"
#include "player/platform.h"

namespace washi {

// Image1: 656 x 384, 8 bits; index 1 at (0, 0), index 0 everywhere else, so
// the full shape is the whole window less its top-left pixel.
IndexedBitmap MakeFullShapeMask();

// Image2: 640 x 368, 8 bits, grey palette; white at (0, 0), (639, 0) and in
// the dog-ear hole, black elsewhere: the compact shape is the black part.
IndexedBitmap MakeCompactShapeMask();

// imgChildMap: 656 x 384, 1 bit, black and white. Black is exactly the
// compact shape; white (the strips, the two top corners and the dog-ear
// hole) is where presses go through to the window beneath.
IndexedBitmap MakeClickThroughMap();

// Image3: 656 x 384, 8 bits, grey palette. Rows 0-15 of columns 0-639 are
// the title strip; everywhere else the value multiplies the captured
// desktop (255 keeps it, smaller darkens).
IndexedBitmap MakeShading();

// The pen cursor "USERCUR": tip at the lower left, hot spot (1, 30).
CursorImage MakePenCursor();

// All of them, as the form holds them.
struct FormArtwork {
  IndexedBitmap Image1 = MakeFullShapeMask();
  IndexedBitmap Image2 = MakeCompactShapeMask();
  IndexedBitmap Image3 = MakeShading();
  IndexedBitmap imgChildMap = MakeClickThroughMap();
  CursorImage USERCUR = MakePenCursor();
};

}  // namespace washi
