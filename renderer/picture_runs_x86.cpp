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

// `bytes` frame bytes less their amounts, never below 0.
__attribute__((target("ssse3"))) void SubtractBytes16(uint8_t* pixels, const uint8_t* amounts, int bytes) {
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i frame = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
    const __m128i amount = _mm_loadu_si128(reinterpret_cast<const __m128i*>(amounts + i));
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

// The frame bytes of `count` pixels less their amounts.
__attribute__((target("ssse3"))) void SubtractRow16(uint8_t* pixels, const uint8_t* amounts, int count) {
  SubtractBytes16(pixels, amounts, count * 3);
}

__attribute__((target("avx2"))) void SubtractBytes32(uint8_t* pixels, const uint8_t* amounts, int bytes) {
  int i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i frame = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
    const __m256i amount = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(amounts + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), _mm256_subs_epu8(frame, amount));
  }
  SubtractBytes16(pixels + i, amounts + i, bytes - i);
}

__attribute__((target("avx2"))) void SubtractRow32(uint8_t* pixels, const uint8_t* amounts, int count) {
  SubtractBytes32(pixels, amounts, count * 3);
}

using SubtractRowFunction = void (*)(uint8_t* pixels, const uint8_t* amounts, int count);

// The decoding needs nothing beyond 16-byte copies; the subtraction is what
// the wider registers speed up.
template <SubtractRowFunction SubtractRow>
void DecodeRuns(const uint8_t* codes, const uint8_t (*ink)[3], const PictureRunsTarget& target) {
  alignas(16) uint8_t patterns[PictureColourCount][PatternBytes];
  for (int k = 0; k < PictureColourCount; ++k) {
    for (int i = 0; i < PatternBytes; ++i) patterns[k][i] = k == 0 ? 0 : ink[k][i % 3];
  }
  // Unaligned loads throughout: not every compiler aligns the stack past 16
  // bytes (64-bit Windows GCC does not), and the cost is the same here.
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
      // Byte offsets into the amounts rather than pointers: a narrow picture
      // has no room for four runs at all.
      const int edge = visibleWidth * 3;
      const int roomForFour = edge - 4 * LongestColourRun * 3;
      int at = column * 3;
      const uint8_t* in = codes + code;
      while (at < roomForFour) {
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
          const uint32_t b = *in;
          if (b == 0) {
            // Transparent, and maybe long enough to reach the edge: then the
            // careful step below takes it.
            const int bytes = (in[1] + 1) * 3;
            if (at + bytes >= edge) goto leave;
            for (int done = 0; done < bytes; done += PatternBytes)
              std::memcpy(amounts + at + done, patterns[0], PatternBytes);
            at += bytes;
            in += 2;
            break;  // the room left is checked again
          }
          std::memcpy(amounts + at, patterns[b & 63], PatternBytes);
          at += static_cast<int>((b >> 6) + 1) * 3;
          ++in;
        }
      }
    leave:
      column = at / 3;
      code = static_cast<uint32_t>(in - codes);
    }
    PictureRun run;
    if (!ReadPictureRun(codes, PictureRunBytes, code, run)) break;
    int length = run.length;
    const int colour = run.colour;
    if (column + length < visibleWidth) {
      // Inside the row and on the page: laid down at once.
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

}  // namespace

void SubtractAmountsSsse3(uint8_t* pixels, const uint8_t* amounts, int bytes) {
  SubtractBytes16(pixels, amounts, bytes);
}

void SubtractAmountsAvx2(uint8_t* pixels, const uint8_t* amounts, int bytes) {
  SubtractBytes32(pixels, amounts, bytes);
}

void DrawPictureRunsSsse3(const uint8_t* codes, const uint8_t (*ink)[3], const PictureRunsTarget& target) {
  DecodeRuns<SubtractRow16>(codes, ink, target);
}

void DrawPictureRunsAvx2(const uint8_t* codes, const uint8_t (*ink)[3], const PictureRunsTarget& target) {
  DecodeRuns<SubtractRow32>(codes, ink, target);
}

}  // namespace washi

#endif
