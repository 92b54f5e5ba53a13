#pragma once

// Rows of the form's 24-bit pictures as the screen takes them.

#include <cstdint>

#include "renderer/draw_paths.h"

namespace washi {

// Widens `pixels` pixels of blue, green, red to blue, green, red, 0 (four
// bytes each, the layout of a 32-bit little-endian X surface). Reads exactly
// 3 * pixels bytes at `bgr` and writes 4 * pixels at `bgrx`; the two must
// not overlap. Takes the fastest path the machine has.
void ExpandBgrToBgrx(const uint8_t* bgr, uint8_t* bgrx, int32_t pixels);
// The same on a given drawing path, which must be available: the portable
// loop, or byte shuffles on the x86 paths. Every path gives the same bytes.
void ExpandBgrToBgrx(const uint8_t* bgr, uint8_t* bgrx, int32_t pixels, DrawPath path);

// The other way, for pixels read back from the screen: drops every fourth
// byte. Reads exactly 4 * pixels bytes and writes 3 * pixels; the two must
// not overlap.
void PackBgrxToBgr(const uint8_t* bgrx, uint8_t* bgr, int32_t pixels);
void PackBgrxToBgr(const uint8_t* bgrx, uint8_t* bgr, int32_t pixels, DrawPath path);

}  // namespace washi
