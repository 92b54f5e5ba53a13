#include "renderer/draw_paths.h"

#ifdef WASHI_X86_DRAW_PATHS

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace washi {

namespace {

// The amounts for up to 16 pixels from the ink bytes in `packed`, in pixel
// order: the low nibble of a byte is the left pixel's level.
__attribute__((target("ssse3"))) inline __m128i AmountsOf(__m128i amountOfLevel, __m128i packed) {
  const __m128i lowNibbles = _mm_set1_epi8(15);
  const __m128i low = _mm_and_si128(packed, lowNibbles);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(packed, 4), lowNibbles);
  return _mm_shuffle_epi8(amountOfLevel, _mm_unpacklo_epi8(low, high));
}

__attribute__((target("ssse3"))) inline void TakeFrom(uint8_t* pixels, __m128i amount) {
  const __m128i frame = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_subs_epu8(frame, amount));
}

}  // namespace

// Sixteen pixels at a time: the ink nibbles are spread to one level a byte,
// looked up in a table of amounts for this strength, spread to three bytes a
// pixel as the paper is, and taken from the frame with saturation, which is
// the portable loop's "never below 0".
__attribute__((target("ssse3"))) void DarkenGlyphInkSsse3(const GlyphInkTarget& target) {
  // Level x strength, held at 255: past that every channel ends at 0 anyway.
  const int strength = std::min(target.Strength, 255);
  alignas(16) uint8_t amountOf[16];
  for (int level = 0; level < 16; ++level)
    amountOf[level] = static_cast<uint8_t>(std::min(level * strength, 255));
  const __m128i amounts = _mm_load_si128(reinterpret_cast<const __m128i*>(amountOf));
  const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i third = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);

  const uint8_t* ink = target.Ink;
  uint8_t* rowPixels = target.FirstPixel;
  for (int r = 0; r < target.Rows; ++r, ink += target.BytesPerRow, rowPixels += target.RowStepBytes) {
    uint8_t* pixel = rowPixels;
    const uint8_t* pairs = ink;
    int left = target.Pixels;
    // Never a byte past the row's ink: its last row may end its region.
    for (; left >= 16; left -= 16, pairs += 8, pixel += 48) {
      const __m128i amount = AmountsOf(amounts, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs)));
      TakeFrom(pixel, _mm_shuffle_epi8(amount, first));
      TakeFrom(pixel + 16, _mm_shuffle_epi8(amount, second));
      TakeFrom(pixel + 32, _mm_shuffle_epi8(amount, third));
    }
    if (left >= 8) {
      uint32_t four;
      std::memcpy(&four, pairs, 4);
      const __m128i amount = AmountsOf(amounts, _mm_cvtsi32_si128(static_cast<int>(four)));
      TakeFrom(pixel, _mm_shuffle_epi8(amount, first));
      const __m128i frame = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel + 16));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(pixel + 16),
                       _mm_subs_epu8(frame, _mm_shuffle_epi8(amount, second)));
      left -= 8;
      pairs += 4;
      pixel += 24;
    }
    for (int i = 0; i < left; ++i, pixel += 3) {
      const int level = i % 2 == 0 ? pairs[i / 2] & 15 : pairs[i / 2] >> 4;
      const uint8_t amount = amountOf[level];
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(pixel[c] > amount ? pixel[c] - amount : 0);
    }
  }
}

}  // namespace washi

#endif
