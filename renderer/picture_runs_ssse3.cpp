#include "renderer/draw_paths.h"

#ifdef WASHI_X86_DRAW_PATHS

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace washi {

namespace {

// A pixel at a time, the runs cost several times a plain copy of the frame.
// Here each row is first decoded into the amounts to take from its bytes, one
// 16-byte store a run, and then taken from the frame 16 bytes at a time.

// Each colour's ink repeated over 16 bytes: one store lays down a run of up
// to five pixels. Only transparent runs are longer than four pixels.
constexpr int PatternBytes = 16;
constexpr int LongestPatternRun = PatternBytes / 3;
static_assert(LongestColourRun <= LongestPatternRun);

// Room for a row and for the last store's spill past the visible edge.
constexpr int AmountBytes = PageWidth * 3 + PatternBytes;

__attribute__((target("ssse3"))) void SubtractRow(uint8_t* pixels, const uint8_t* amounts, int count) {
  const int bytes = count * 3;
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i frame = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
    const __m128i amount = _mm_load_si128(reinterpret_cast<const __m128i*>(amounts + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_subs_epu8(frame, amount));
  }
  if (i + 8 <= bytes) {
    const __m128i frame = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + i));
    const __m128i amount = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(amounts + i));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + i), _mm_subs_epu8(frame, amount));
    i += 8;
  }
  for (; i < bytes; ++i)
    pixels[i] = static_cast<uint8_t>(pixels[i] > amounts[i] ? pixels[i] - amounts[i] : 0);
}

}  // namespace

__attribute__((target("ssse3"))) void DrawPictureRunsSsse3(const uint8_t* codes, const uint8_t (*ink)[3],
                                                           const PictureRunsTarget& target) {
  alignas(16) uint8_t patterns[PictureColourCount][PatternBytes];
  for (int k = 0; k < PictureColourCount; ++k) {
    for (int i = 0; i < PatternBytes; ++i) patterns[k][i] = k == 0 ? 0 : ink[k][i % 3];
  }
  alignas(16) uint8_t amounts[AmountBytes];

  const int width = target.Width;
  const int visibleWidth = target.VisibleWidth;
  // Lays down `length` pixels of `colour` from `from` on, up to the visible
  // edge. A run's store may spill past its end; the next run's store, or
  // the row's end, overwrites or ignores the spill.
  const auto lay = [&](int from, int length, int colour) {
    if (from >= visibleWidth) return;
    const int count = std::min(length, visibleWidth - from);
    uint8_t* out = amounts + from * 3;
    if (count <= LongestPatternRun) {
      std::memcpy(out, patterns[colour], PatternBytes);
      return;
    }
    for (int done = 0; done < count * 3; done += PatternBytes)
      std::memcpy(out + done, patterns[0], PatternBytes);
  };

  uint32_t code = 0;
  int row = 0;
  int column = 0;
  uint8_t* rowPixels = target.FirstRow;
  while (true) {
    // Most runs lie inside the row and on the page: four at a time, with one
    // check of the room left for them, while the codes cannot run out before
    // the visible edge (a run is at least one pixel and at most two codes).
    if (code + 2 * static_cast<uint32_t>(visibleWidth) <= PictureRunBytes) {
      while (column + 4 * LongestColourRun < visibleWidth) {
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
          const uint32_t b = codes[code];
          if (b == 0) {
            // Transparent, and long enough to reach the edge: the careful
            // step below takes it.
            const int length = codes[code + 1] + 1;
            if (column + length >= visibleWidth) goto careful;
            uint8_t* out = amounts + column * 3;
            for (int done = 0; done < length * 3; done += PatternBytes)
              std::memcpy(out + done, patterns[0], PatternBytes);
            column += length;
            code += 2;
            break;  // the room left is checked again
          }
          std::memcpy(amounts + column * 3, patterns[b & 63], PatternBytes);
          column += static_cast<int>(b >> 6) + 1;
          ++code;
        }
      }
    }
  careful:
    if (code >= PictureRunBytes) break;
    const uint8_t b = codes[code++];
    int length;
    int colour;
    if (b != 0) {
      length = (b >> 6) + 1;
      colour = b & 63;
    } else {
      if (code >= PictureRunBytes) break;
      length = codes[code++] + 1;
      colour = 0;
    }
    if (column + length < visibleWidth) {
      // Most runs: inside the row and on the page.
      uint8_t* out = amounts + column * 3;
      if (length <= LongestPatternRun) {
        std::memcpy(out, patterns[colour], PatternBytes);
      } else {
        for (int done = 0; done < length * 3; done += PatternBytes)
          std::memcpy(out + done, patterns[0], PatternBytes);
      }
      column += length;
      continue;
    }
    // The run reaches the visible edge or the row's end, and may carry on
    // into the next row.
    while (length > 0) {
      const int take = std::min(length, width - column);
      lay(column, take, colour);
      column += take;
      length -= take;
      if (column == width) {
        SubtractRow(rowPixels, amounts, visibleWidth);
        column = 0;
        if (++row == target.Rows) return;
        rowPixels += target.RowStepBytes;
      }
    }
  }
  // The codes ran out within this row: what was decoded of it is drawn, the
  // rest stays undrawn.
  SubtractRow(rowPixels, amounts, std::min(column, visibleWidth));
}

}  // namespace washi

#endif
