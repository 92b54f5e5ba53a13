#include "player/pixel_rows.h"

#include <bit>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define WASHI_HAS_WIDEN_SHUFFLE 1
#endif

namespace washi {

namespace {

void ExpandPortable(const uint8_t* bgr, uint8_t* bgrx, int32_t pixels) {
  // A word a pixel instead of a byte a channel: each load also takes the
  // next pixel's blue, which the mask clears. The last pixel has no next one
  // to read into, so it is copied byte by byte.
  constexpr uint32_t ColourBytes = std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;
  int32_t i = 0;
  for (; i + 1 < pixels; ++i, bgr += 3, bgrx += 4) {
    uint32_t word;
    std::memcpy(&word, bgr, 4);
    word &= ColourBytes;
    std::memcpy(bgrx, &word, 4);
  }
  for (; i < pixels; ++i, bgr += 3, bgrx += 4) {
    bgrx[0] = bgr[0];
    bgrx[1] = bgr[1];
    bgrx[2] = bgr[2];
    bgrx[3] = 0;
  }
}

void PackPortable(const uint8_t* bgrx, uint8_t* bgr, int32_t pixels) {
  for (int32_t i = 0; i < pixels; ++i, bgrx += 4, bgr += 3) {
    bgr[0] = bgrx[0];
    bgr[1] = bgrx[1];
    bgr[2] = bgrx[2];
  }
}

#ifdef WASHI_HAS_WIDEN_SHUFFLE
// Four pixels a shuffle, three times the word loop: the rows of a fading
// line are widened on every turn.
__attribute__((target("ssse3"))) void ExpandShuffled(const uint8_t* bgr, uint8_t* bgrx, int32_t pixels) {
  const __m128i widen = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  int32_t i = 0;
  // A load takes 16 bytes for the 12 it uses: it stops while a whole pixel
  // and more lies beyond them.
  for (; i + 6 <= pixels; i += 4, bgr += 12, bgrx += 16) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgrx), _mm_shuffle_epi8(in, widen));
  }
  ExpandPortable(bgr, bgrx, pixels - i);
}
#endif

#ifdef WASHI_HAS_WIDEN_SHUFFLE
// A window's worth of the desktop is read back for its shadow.
__attribute__((target("ssse3"))) void PackShuffled(const uint8_t* bgrx, uint8_t* bgr, int32_t pixels) {
  const __m128i narrow = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int32_t i = 0;
  // A store writes 16 bytes for the 12 it means: it stops while two pixels
  // and more lie beyond them, which the next store or the tail writes over.
  for (; i + 6 <= pixels; i += 4, bgrx += 16, bgr += 12) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgrx));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr), _mm_shuffle_epi8(in, narrow));
  }
  PackPortable(bgrx, bgr, pixels - i);
}
#endif

using Convert = void (*)(const uint8_t*, uint8_t*, int32_t);

// A row conversion on each path: the byte shuffles on every x86 path, where
// the compiler can make them.
struct RowConversion {
  Convert portable;
  Convert shuffled;
};
#ifdef WASHI_HAS_WIDEN_SHUFFLE
constexpr RowConversion Widening{ExpandPortable, ExpandShuffled};
constexpr RowConversion Narrowing{PackPortable, PackShuffled};
#else
constexpr RowConversion Widening{ExpandPortable, nullptr};
constexpr RowConversion Narrowing{PackPortable, nullptr};
#endif

Convert On(const RowConversion& conversion, DrawPath path) {
  return path != DrawPath::Portable && conversion.shuffled != nullptr ? conversion.shuffled
                                                                      : conversion.portable;
}

}  // namespace

void PackBgrxToBgr(const uint8_t* bgrx, uint8_t* bgr, int32_t pixels) {
  static const Convert best = On(Narrowing, FastestDrawPath());
  best(bgrx, bgr, pixels);
}

void PackBgrxToBgr(const uint8_t* bgrx, uint8_t* bgr, int32_t pixels, DrawPath path) {
  On(Narrowing, path)(bgrx, bgr, pixels);
}

void ExpandBgrToBgrx(const uint8_t* bgr, uint8_t* bgrx, int32_t pixels) {
  static const Convert best = On(Widening, FastestDrawPath());
  best(bgr, bgrx, pixels);
}

void ExpandBgrToBgrx(const uint8_t* bgr, uint8_t* bgrx, int32_t pixels, DrawPath path) {
  On(Widening, path)(bgr, bgrx, pixels);
}

}  // namespace washi
