#pragma once

// Rows of the form's 24-bit pictures as the screen takes them.

#include <cstdint>

namespace washi {

// The ways a row can be widened: the portable one, and byte shuffles on an
// x86 that has SSSE3. Every way gives the same bytes.
enum class WidenPath { Portable, Ssse3 };
inline constexpr WidenPath AllWidenPaths[] = {WidenPath::Portable, WidenPath::Ssse3};
bool WidenPathAvailable(WidenPath path);

// Widens `pixels` pixels of blue, green, red to blue, green, red, 0 (four
// bytes each, the layout of a 32-bit little-endian X surface). Reads exactly
// 3 * pixels bytes at `bgr` and writes 4 * pixels at `bgrx`; the two must
// not overlap. Takes the fastest path the machine has.
void ExpandBgrToBgrx(const uint8_t* bgr, uint8_t* bgrx, int32_t pixels);
// The same on a given path, which must be available.
void ExpandBgrToBgrx(const uint8_t* bgr, uint8_t* bgrx, int32_t pixels, WidenPath path);

}  // namespace washi
