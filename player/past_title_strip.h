#pragma once

#include <cstdint>
#include <vector>

#include "player/indexed_bitmap.h"

namespace washi {

// The title strip while the reader looks back: the strip of `image3` in the
// warm tone of old paper, with "< 3 pages back - click to return" after the
// title, as blue-green-red rows of 640 pixels (16 of them) into `bgr`, which
// holds them already.
void DrawPastTitleStrip(const IndexedBitmap& image3, int32_t pagesBack, std::vector<uint8_t>& bgr);

}  // namespace washi
