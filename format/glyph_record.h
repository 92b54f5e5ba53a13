#pragma once

// The GlyphBitmap record: a glyph drawn in advance, which a GlyphRef names.
// Where it stands in the instruction stream it is itself an OpSkipGlyph
// instruction, so byte 0 is that opcode; the glyph code never reads it.

#include <cstdint>

#include "format/limits.h"

namespace washi {

inline constexpr uint32_t GlyphBreakFlagsByte = 1;
inline constexpr uint32_t GlyphAdvanceByte = 2;
inline constexpr uint32_t GlyphBytesPerRowByte = 3;  // each ink byte covers two pixels
inline constexpr uint32_t GlyphRowsByte = 4;
inline constexpr uint32_t GlyphVerticalOffsetByte = 5;  // ink starts (byte >> 1) rows below the run's y
inline constexpr uint32_t GlyphRecordHeaderBytes = 6;
// Then bytes-per-row x rows ink bytes, top row first; in each byte the low
// nibble is the left pixel's ink (0..15) and the high nibble the right one's.

// Bits of the break-flags byte.
inline constexpr uint8_t MayNotStartLine = 1;  // bit 0
inline constexpr uint8_t MayNotEndLine = 2;    // bit 1

// The renderer is handed a record from GlyphBytesPerRowByte on (its "ink
// part"): three header bytes, then the ink.
inline constexpr uint32_t InkPartBytesPerRow = 0;
inline constexpr uint32_t InkPartRows = 1;
inline constexpr uint32_t InkPartVerticalOffset = 2;
inline constexpr uint32_t InkPartHeaderBytes = 3;
static_assert(GlyphBytesPerRowByte + InkPartRows == GlyphRowsByte);
static_assert(GlyphBytesPerRowByte + InkPartVerticalOffset == GlyphVerticalOffsetByte);
static_assert(GlyphBytesPerRowByte + InkPartHeaderBytes == GlyphRecordHeaderBytes);

// The whole record's size for its two size bytes.
constexpr uint32_t GlyphRecordSize(uint8_t bytesPerRow, uint8_t rows) {
  return GlyphRecordHeaderBytes + uint32_t{bytesPerRow} * rows;
}

}  // namespace washi
