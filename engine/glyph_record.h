#pragma once

// Reading GlyphBitmap records, wherever they lie: in the block buffer or in a
// memo slot. Byte 0 is the record's own opcode (17) and is never read here.

#include <cstdint>

#include "renderer/scene_memory.h"

namespace washi {

inline constexpr uint32_t GlyphBreakFlagsByte = 1;  // bit 1: may not end a line; bit 0: may not start one
inline constexpr uint32_t GlyphAdvanceByte = 2;
inline constexpr uint32_t GlyphBytesPerRowByte = 3;  // where the renderer's ink part begins
inline constexpr uint32_t GlyphRowsByte = 4;
inline constexpr uint32_t GlyphRecordHeaderBytes = 6;

// The record at `glyph` when its six header bytes lie inside one region of
// scene memory, else nullptr.
inline const uint8_t* GlyphHeader(const SceneMemory& memory, Position glyph) {
  return SceneBytes(memory, glyph, GlyphRecordHeaderBytes);
}

// Whether the whole record, its ink rows included, lies inside one region.
inline bool GlyphRecordFits(const SceneMemory& memory, Position glyph) {
  const uint8_t* header = GlyphHeader(memory, glyph);
  if (header == nullptr) return false;
  const uint32_t ink = uint32_t{header[GlyphBytesPerRowByte]} * header[GlyphRowsByte];
  return SceneBytes(memory, glyph, GlyphRecordHeaderBytes + ink) != nullptr;
}

}  // namespace washi
