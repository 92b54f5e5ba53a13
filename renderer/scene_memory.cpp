/*
 * Bounds-checked access to scene bytes by Position, plus zeroed allocation.
 */
#include "renderer/scene_memory.h"

#include <cstdlib>
#include <new>

namespace washi {

uint32_t BytesToRegionEnd(Position position) {
  if (position < BlockBufferSize) return BlockBufferSize - position;
  if (IsMemoPosition(position)) {
    // A memo slot is its own region. With 512-byte slots, MemoBase+700 lies 188 bytes into slot 1,
    // leaving 324.
    const uint32_t within = (position - MemoBase) % MemoSlotSize;
    return MemoSlotSize - within;
  }
  return 0;
}

const uint8_t* SceneBytes(const SceneMemory& memory, Position position, uint32_t length) {
  // Outside scene memory the limit is 0, so any nonzero length returns nullptr here.
  if (length > BytesToRegionEnd(position)) return nullptr;
  if (position < BlockBufferSize) return memory.BlockBuffer + position;
  if (IsMemoPosition(position)) return memory.MemoStore + (position - MemoBase);
  return nullptr;
}

uint8_t* SceneBytes(SceneMemory& memory, Position position, uint32_t length) {
  return const_cast<uint8_t*>(SceneBytes(static_cast<const SceneMemory&>(memory), position, length));
}

void* AllocateZeroed(std::size_t bytes) {
  void* memory = std::calloc(bytes, 1);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void FreeZeroed(void* memory) noexcept {
  std::free(memory);
}

}  // namespace washi
