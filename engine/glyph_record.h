#pragma once

// Reading GlyphBitmap records (format/glyph_record.h), wherever they lie: in
// the block buffer or in a memo slot.

#include <cstdint>

#include "format/glyph_record.h"
#include "renderer/scene_memory.h"

namespace washi {

// The record at `glyph` when its six header bytes lie inside one region of
// scene memory, else nullptr.
inline const uint8_t* GlyphHeader(const SceneMemory& memory, Position glyph) {
  return SceneBytes(memory, glyph, GlyphRecordHeaderBytes);
}

// Whether the whole record, its ink rows included, lies inside one region.
inline bool GlyphRecordFits(const SceneMemory& memory, Position glyph) {
  const uint8_t* header = GlyphHeader(memory, glyph);
  if (header == nullptr) return false;
  const uint32_t size = GlyphRecordSize(header[GlyphBytesPerRowByte], header[GlyphRowsByte]);
  return SceneBytes(memory, glyph, size) != nullptr;
}

}  // namespace washi
