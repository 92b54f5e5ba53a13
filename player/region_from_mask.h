#pragma once

#include <optional>

#include "player/indexed_bitmap.h"
#include "player/platform.h"

namespace washi {

// The window shape drawn by a mask picture: every pixel whose palette index
// differs from that of the top-left pixel, as one rectangle per run of such
// pixels in a row. A 1- or 4-bit picture is converted to 8 bits in place
// first and keeps its converted pixels. None when the picture has any other
// depth, or when every pixel has the key's index.
std::optional<WindowRegion> RegionFromMask(IndexedBitmap& bitmap);

}  // namespace washi
