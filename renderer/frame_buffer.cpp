#include <algorithm>
#include <cstddef>

#include "renderer/draw_paths.h"
#include "renderer/renderer.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define WASHI_HAS_GREY_SHUFFLE 1
#endif

namespace washi {

namespace {

// The stored texture is kept dark so that its grain survives; halving the
// distance to white once gives the paper as it is drawn. Done here, where a
// texture enters the renderer, and nowhere else, so it happens exactly once.
void LightenPaper(uint8_t* paper) {
  for (int i = 0; i < PageWidth * PageHeight; ++i) paper[i] = static_cast<uint8_t>(0x80 | (paper[i] >> 1));
}

}  // namespace

Renderer::Renderer(const SceneMemory* memory) : Memory(memory) {
  GeneratePaperTexture(PaperLayer);
  LightenPaper(PaperLayer);
}

void LoadPaperTexture(Renderer& renderer, const uint8_t* texture) {
  std::copy_n(texture, PageWidth * PageHeight, renderer.PaperLayer);
  LightenPaper(renderer.PaperLayer);
  ++renderer.PaperLoads;
}

void AttachFrameBuffer(Renderer& renderer, uint8_t* row0, int32_t direction) {
  renderer.Stride = direction > 0 ? PageWidth : -PageWidth;
  renderer.Row0 = row0;
}

namespace {

using ExpandRow = void (*)(const uint8_t* grey, uint8_t* out);

void ExpandRowBytewise(const uint8_t* grey, uint8_t* out) {
  for (int x = 0; x < PageWidth; ++x, out += 3) out[0] = out[1] = out[2] = grey[x];
}

#ifdef WASHI_HAS_GREY_SHUFFLE
// Byte-at-a-time stores cost about ten times a plain copy of the frame, and
// the paper is drawn on every frame; one byte shuffle turns 16 grey values
// into 48 frame bytes at the speed of a copy.
__attribute__((target("ssse3"))) void ExpandRowShuffled(const uint8_t* grey, uint8_t* out) {
  const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i third = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  static_assert(PageWidth % 16 == 0);
  for (int x = 0; x < PageWidth; x += 16, out += 48) {
    const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(values, first));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(values, second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_shuffle_epi8(values, third));
  }
}
#endif

ExpandRow ChooseExpandRow() {
#ifdef WASHI_HAS_GREY_SHUFFLE
  if (__builtin_cpu_supports("ssse3")) return ExpandRowShuffled;
#endif
  return ExpandRowBytewise;
}

}  // namespace

void DrawPaperRows(const Renderer& renderer, int top, int bottom) {
  if (renderer.Row0 == nullptr) return;
  static const ExpandRow expandRow = ChooseExpandRow();
  const uint8_t* grey = renderer.PaperLayer + static_cast<std::ptrdiff_t>(top) * PageWidth;
  for (int y = top; y < bottom; ++y, grey += PageWidth) {
    expandRow(grey, renderer.Row0 + static_cast<std::ptrdiff_t>(y) * renderer.Stride * 3);
  }
}

void DrawPaper(const Renderer& renderer) {
  DrawPaperRows(renderer, 0, PageHeight);
}

}  // namespace washi
