#pragma once

// The player's fixed tables, and with them the limits of what a block may
// hold. The engine and the renderer size their tables by these; the compiler
// and the disassembler hold scenes against them.

#include <cstdint>

namespace washi {

inline constexpr uint32_t BlockBufferSize = 1310720;  // 0x140000: the largest block file

// The memo store: eight slots of one glyph record each, and the spare block
// that keeps slot 0 while the save file's header lies over it.
inline constexpr uint32_t MemoSlotSize = 512;  // so a glyph record must fit 512 bytes
inline constexpr uint32_t MemoSlotCount = 8;
inline constexpr uint32_t MemoSlotsPerPage = 4;  // page A: slots 0-3, page B: slots 4-7
inline constexpr uint32_t MemoSpareBlock = 8;
inline constexpr uint32_t MemoStoreSize = 4608;
static_assert(MemoStoreSize == (MemoSlotCount + 1) * MemoSlotSize);
static_assert(MemoSlotCount == 2 * MemoSlotsPerPage);

inline constexpr int LabelCount = 10;  // LabelTable: index 0 is never written, so nine choices a page
inline constexpr int LayoutCapacity = 256;
inline constexpr int GlyphRunCapacity = 256;  // the run count wraps: the 256th run blanks the page
inline constexpr int RubyCapacity = 32;       // glyphs in each ruby list
inline constexpr int PictureLayerCount = 4;

}  // namespace washi
