#include <cstring>

#include "renderer/renderer.h"

namespace washi {

Renderer::Renderer(const SceneMemory* memory) : Memory(memory) {
  GeneratePaperTexture(PaperLayer);
}

void AttachFrameBuffer(Renderer& renderer, uint8_t* row0, int32_t direction) {
  // The stored texture is kept dark so that its grain survives; halving the
  // distance to white once gives the paper as it is drawn.
  for (uint8_t& value : renderer.PaperLayer) value = static_cast<uint8_t>(0x80 | (value >> 1));
  renderer.Stride = direction > 0 ? PageWidth : -PageWidth;
  renderer.Row0 = row0;
}

namespace {

// Eight grey bytes become 24 frame bytes (each grey repeated for blue, green
// and red). Working on whole words keeps the frame write close to the cost
// of a plain copy; byte-at-a-time stores run several times slower.
inline void ExpandEight(const uint8_t* grey, uint8_t* out) {
  uint8_t bytes[24];
  for (int i = 0; i < 8; ++i) {
    bytes[3 * i] = grey[i];
    bytes[3 * i + 1] = grey[i];
    bytes[3 * i + 2] = grey[i];
  }
  std::memcpy(out, bytes, sizeof bytes);
}

}  // namespace

void DrawPaper(Renderer& renderer) {
  if (renderer.Row0 == nullptr) return;
  const uint8_t* grey = renderer.PaperLayer;
  for (int y = 0; y < PageHeight; ++y, grey += PageWidth) {
    uint8_t* row = renderer.Row0 + static_cast<std::ptrdiff_t>(y) * renderer.Stride * 3;
    for (int x = 0; x < PageWidth; x += 8) ExpandEight(grey + x, row + 3 * x);
  }
}

}  // namespace washi
