#pragma once

// The live shadow: where a compositor blends the window with what lies
// behind it, the shadow is black laid over the desktop instead of a
// darkened capture of it.

#include <cstdint>
#include <vector>

#include "player/indexed_bitmap.h"

namespace washi {

// The opacity of black that darkens what lies behind it as the multiplier
// m darkens a captured pixel (v -> v * m >> 8): (256 - m) / 256 as a byte
// of 255ths, so that the two differ by at most one step of a channel.
constexpr uint8_t ShadowOpacity(uint8_t m) {
  return static_cast<uint8_t>(((256 - m) * 255 + 128) >> 8);
}

// The window's opacity, WindowWidth x WindowHeight: the page and the title
// strip opaque, and wherever the capture would show the desktop (the
// strips, the dog-ear hole with its fold shading) the shadow's opacity of
// `shading` (Image3) there.
std::vector<uint8_t> MakeWindowOpacity(const IndexedBitmap& shading);

}  // namespace washi
