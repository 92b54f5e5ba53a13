#pragma once

#include <cstddef>
#include <cstdint>

#include "format/limits.h"

namespace washi {

// A place in scene memory, as one integer. Places in the block buffer are
// their offsets from BlockBase (the buffer's first byte); places in the memo
// store follow the block buffer in the same numbering. Everything that refers
// to scene bytes holds a Position, so a block change redirects all of them at
// once and nothing can hold a pointer into the wrong buffer.
using Position = uint32_t;
inline constexpr Position BlockBase = 0;
inline constexpr Position MemoBase = BlockBufferSize;
inline constexpr Position NoPosition = 0xFFFFFFFFu;

inline constexpr Position MemoSlotPosition(uint32_t slot) { return MemoBase + slot * MemoSlotSize; }
inline constexpr bool IsMemoPosition(Position p) { return p >= MemoBase && p < MemoBase + MemoStoreSize; }

// The bytes that scene data lives in: the block buffer (never cleared between
// loads) and the memo store. Owned by the engine, read by the renderer.
// Zeroed memory for the structs whose largest tables their constructors leave
// alone (the engine and the renderer declare operator new with these): fresh
// pages from the system are zero already, so those tables read as zero and
// none of their pages is touched, or held, before it is written. Throws
// std::bad_alloc when there is no memory.
void* AllocateZeroed(std::size_t bytes);
void FreeZeroed(void* memory) noexcept;

// Which block file scene bytes came from, and whether it is still the same
// file: its number, its length and a fingerprint of its bytes
// (FingerprintBytes, format/checksums.h).
struct BlockFingerprint {
  uint16_t Block = 0;
  uint32_t Length = 0;
  uint64_t Hash = 0;

  bool operator==(const BlockFingerprint&) const = default;
};

struct SceneMemory {
  // Zero only as part of an engine (see AllocateZeroed), or when the memory is
  // made value-initialized (`SceneMemory()`).
  uint8_t BlockBuffer[BlockBufferSize];
  uint8_t MemoStore[MemoStoreSize] = {};
  uint32_t BlockLength = 0;  // length of the last block file loaded
  BlockFingerprint Loaded;   // the last block file loaded
  // Counts the times scene bytes were written (a block loaded, a memo stored
  // or read in): whoever writes them counts it. The renderer draws a frame
  // whole after any: a glyph at the same place may have other ink now.
  uint32_t Writes = 0;
};

// The one bounds-checked way to reach scene bytes. Returns the address of
// `length` bytes at `position` when they lie wholly inside one region, or
// nullptr. A region is the whole block buffer, or one 512-byte block of the
// memo store: a memo glyph never reads into its neighbour's slot.
const uint8_t* SceneBytes(const SceneMemory& memory, Position position, uint32_t length);
uint8_t* SceneBytes(SceneMemory& memory, Position position, uint32_t length);

// How many bytes remain from `position` to the end of its region (0 for a
// position outside scene memory).
uint32_t BytesToRegionEnd(Position position);

}  // namespace washi
