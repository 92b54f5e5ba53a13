#pragma once

// The PictureRecord: a 64-colour picture in run codes, all numbers
// little-endian.
//
//   offset 0    width in pixels, signed 16-bit
//   offset 2    height in rows, signed 16-bit
//   offset 4    64 palette words, one for each colour index
//   offset 132  run codes, at most PictureRunBytes of them
//
// A palette word gives the ink taken from each channel in 5-bit amounts: red
// in bits 0-4, green in bits 5-9, blue in bits 10-14; bit 15 is unused.
// Colour index 0 is transparent whatever its word says.
//
// Run codes cover the pixels row after row, and a run may carry on from the
// end of one row into the next. A code byte b other than 0 is a run of
// (b >> 6) + 1 pixels of colour b & 63; b = 0 is followed by a byte m and is a
// run of m + 1 transparent pixels.

#include <cstdint>
#include <span>
#include <vector>

namespace washi {

inline constexpr uint32_t PictureWidthField = 0;
inline constexpr uint32_t PictureHeightField = 2;
inline constexpr uint32_t PicturePaletteField = 4;
inline constexpr int PictureColourCount = 64;
inline constexpr uint32_t PictureHeaderBytes = PicturePaletteField + 2 * PictureColourCount;
static_assert(PictureHeaderBytes == 132);
inline constexpr uint32_t PictureRunBytes = 131072;  // what a picture slot holds

inline constexpr int PaletteRedShift = 0;
inline constexpr int PaletteGreenShift = 5;
inline constexpr int PaletteBlueShift = 10;

// The ink a palette word takes from one channel, 0..248.
constexpr uint8_t PaletteInk(uint16_t word, int channelShift) {
  return static_cast<uint8_t>(((word >> channelShift) & 31) * 8);
}

inline constexpr int LongestColourRun = 4;         // in one code byte
inline constexpr int LongestTransparentRun = 256;  // in the two-byte code

struct PictureRun {
  int length = 0;  // in pixels
  int colour = 0;  // 0: transparent
};

// Reads the run that starts at codes[code] and moves `code` past it. False
// when the codes end first, `code` reaching `count`, within or before it.
constexpr bool ReadPictureRun(const uint8_t* codes, uint32_t count, uint32_t& code, PictureRun& run) {
  if (code >= count) return false;
  const uint8_t b = codes[code++];
  if (b != 0) {
    run = {(b >> 6) + 1, b & 63};
    return true;
  }
  if (code >= count) return false;
  run = {codes[code++] + 1, 0};
  return true;
}

// How transparent runs of two to four pixels are written. Both read back the
// same; the longer form is what fixtures use to reach the two-byte code.
enum class TransparentRunCodes : uint8_t {
  TwoBytes,  // every transparent run as 0 and its length - 1
  Shortest,  // runs of 2..4 as one code byte, the rest as two
};

// Run codes for pixels given as colour indices, row after row; only an
// index's low six bits count.
std::vector<uint8_t> EncodePictureRuns(std::span<const uint8_t> indices,
                                       TransparentRunCodes transparent = TransparentRunCodes::TwoBytes);

}  // namespace washi
