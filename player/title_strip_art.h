#pragma once

#include "player/indexed_bitmap.h"

namespace washi {

// Paints the title strip (rows 0-15, columns 0-639) into an 8-bit grey
// picture: a framed bar, "washi" at its left end and a close box with a
// cross at columns 625-634, rows 3-12.
void DrawTitleStrip(IndexedBitmap& picture);

}  // namespace washi
