#include "tools/check/kept_engine.h"

#include <algorithm>
#include <cstring>

namespace washi::check {

namespace {

// The parts of an engine a state holds: everything but the block buffer
// (the loaded block's file, which the walk keeps, and older bytes past it
// that no sound script reads), the paper (the same in every engine), the
// drawing's scratch space and the pictures' run codes (read only to draw).
// The engine is plain data apart from its host, which every engine of the
// walk shares, and the renderer's pointers to its engine's scene memory and
// to the frame buffer and the last frame, which the walk never sets: those
// are set again after a copy.
template <typename Visit>
void ForEachStateSpan(const Engine& engine, Visit visit) {
  const Renderer& render = engine.Render;
  visit(&engine, engine.Memory.BlockBuffer);
  visit(engine.Memory.MemoStore, render.PaperLayer);
  visit(&render.PaperLoads, render.Slots);
  for (int slot = 0; slot < PictureSlotCount; ++slot)
    visit(&render.Slots[slot].Width, &render.Slots[slot] + 1);
  visit(render.Layers, &render.Canvas);
  visit(&render.Drawn, &engine + 1);
}

void SetPointersAgain(Engine& engine) {
  engine.Render.Memory = &engine.Memory;
  engine.Render.Drawn.Memory = nullptr;
  engine.Render.Drawn.Known = false;
}

}  // namespace

std::vector<uint8_t> KeepEngine(const Engine& engine) {
  std::vector<uint8_t> bytes;
  ForEachStateSpan(engine, [&](const void* first, const void* last) {
    const auto* begin = static_cast<const uint8_t*>(first);
    bytes.insert(bytes.end(), begin, static_cast<const uint8_t*>(last));
  });
  return bytes;
}

void RestoreEngine(const std::vector<uint8_t>& bytes, const std::map<uint16_t, std::vector<uint8_t>>& blocks,
                   Engine& engine) {
  size_t at = 0;
  const auto* base = reinterpret_cast<const uint8_t*>(&engine);
  ForEachStateSpan(engine, [&](const void* first, const void* last) {
    const size_t length =
        static_cast<size_t>(static_cast<const uint8_t*>(last) - static_cast<const uint8_t*>(first));
    std::memcpy(reinterpret_cast<uint8_t*>(&engine) + (static_cast<const uint8_t*>(first) - base),
                bytes.data() + at, length);
    at += length;
  });
  SetPointersAgain(engine);
  const auto block = blocks.find(engine.LoadedBlock);
  if (block != blocks.end()) {
    std::memcpy(engine.Memory.BlockBuffer, block->second.data(),
                std::min<size_t>({block->second.size(), engine.Memory.BlockLength, BlockBufferSize}));
  }
}

void CopyEngine(const Engine& from, Engine& to) {
  const auto* base = reinterpret_cast<const uint8_t*>(&from);
  ForEachStateSpan(from, [&](const void* first, const void* last) {
    const auto* begin = static_cast<const uint8_t*>(first);
    std::memcpy(reinterpret_cast<uint8_t*>(&to) + (begin - base), begin,
                static_cast<size_t>(static_cast<const uint8_t*>(last) - begin));
  });
  std::memcpy(to.Memory.BlockBuffer, from.Memory.BlockBuffer,
              std::min<size_t>(from.Memory.BlockLength, BlockBufferSize));
  SetPointersAgain(to);
}

}  // namespace washi::check
