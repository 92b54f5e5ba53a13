#pragma once

// The two loops that take most of a frame's time, the picture runs and the
// glyph ink, come in more than one form: a portable one that any processor
// runs, and forms that use the vector instructions of the processor at hand.
// Every form writes the same bytes. The fastest form the processor offers is
// chosen once, at the first draw; tests run each form the machine has on the
// same inputs and compare the frames.

#include <cstddef>
#include <cstdint>

#include "renderer/renderer.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define WASHI_X86_DRAW_PATHS 1
#endif

namespace washi {

enum class DrawPath : uint8_t {
  Portable,  // plain C++, any processor
  Ssse3,     // x86 with SSSE3: byte shuffles and saturating byte arithmetic
  Avx2,      // x86 with AVX2: as Ssse3, with 32-byte subtraction for pictures
};
inline constexpr DrawPath AllDrawPaths[] = {DrawPath::Portable, DrawPath::Ssse3, DrawPath::Avx2};

const char* DrawPathName(DrawPath path);
// Whether this build and this processor can take `path`.
bool DrawPathAvailable(DrawPath path);
// The path the Draw functions of renderer.h take.
DrawPath FastestDrawPath();

// As DrawPicture, DrawGlyphRuns and DrawLayers, on the given path, which must
// be available.
void DrawPictureOn(DrawPath path, const Renderer& renderer, uint8_t slot, uint16_t x, uint16_t y,
                   uint8_t alpha);
void DrawGlyphRunsOn(DrawPath path, const Renderer& renderer);
void DrawLayersOn(DrawPath path, const Renderer& renderer);

// The parts of a frame, each over rows `top` up to `bottom` only.
void DrawPaperRows(const Renderer& renderer, int top, int bottom);
void DrawGlyphRunRows(DrawPath path, const Renderer& renderer, int top, int bottom);
void DrawLayerRows(DrawPath path, const Renderer& renderer, int top, int bottom);
// The pictures DrawLayers draws, in order; returns how many.
int ListLayerDraws(const Renderer& renderer, LayerDraw (&draws)[2 * PictureLayerCount]);
// The rows a glyph run inks, from `top` up to `bottom`, both 0 when none.
struct RowSpan {
  int Top = 0;
  int Bottom = 0;
};
RowSpan GlyphRunRows(const Renderer& renderer, const GlyphRun& run);
RowSpan CaretRows(uint16_t caretY);

// What of a picture at (x, y) lies on the page: `Rows` rows of `VisibleWidth`
// pixels, both 0 when nothing does.
struct PictureArea {
  int Rows = 0;
  int VisibleWidth = 0;
};
PictureArea PictureAreaAt(const PictureSlot& picture, uint16_t x, uint16_t y);
// As DrawPictureOn, into the page-sized frame whose top row is at `row0`, rows
// `stride` pixels apart (negative for bottom-up).
void DrawPictureInto(DrawPath path, const PictureSlot& picture, uint8_t* row0, int32_t stride, uint16_t x,
                     uint16_t y, uint8_t alpha);

// What the loops themselves are handed, with every bound already worked out.

// A picture's run codes over the page: `FirstRow` is the frame pixel where the
// picture's top-left pixel goes, `RowStepBytes` leads to the row below. `Rows`
// rows are drawn (at least 1), and of each row the first `VisibleWidth` pixels
// (1..Width, never beyond the page's right edge); the rest are decoded only to
// find where the next row starts.
struct PictureRunsTarget {
  uint8_t* FirstRow = nullptr;
  std::ptrdiff_t RowStepBytes = 0;
  int Rows = 0;
  int Width = 0;
  int VisibleWidth = 0;
};
// `ink` is each colour's amount for blue, green and red; colour 0 is skipped.
using PictureRunsLoop = void (*)(const uint8_t* codes, const uint8_t (*ink)[3],
                                 const PictureRunsTarget& target);

// A glyph's ink rows over the page: `Rows` rows of `BytesPerRow` ink bytes from
// `Ink`, the first `Pixels` pixels of each (1..2 x BytesPerRow, all on the
// page) darkened by level x `Strength` (Strength >= 0), starting at
// `FirstPixel`.
struct GlyphInkTarget {
  uint8_t* FirstPixel = nullptr;
  std::ptrdiff_t RowStepBytes = 0;
  const uint8_t* Ink = nullptr;
  int BytesPerRow = 0;
  int Rows = 0;
  int Pixels = 0;
  int Strength = 0;
};
using GlyphInkLoop = void (*)(const GlyphInkTarget& target);

// Takes `bytes` amounts from as many frame bytes at `pixels`, none below 0.
using SubtractAmountsLoop = void (*)(uint8_t* pixels, const uint8_t* amounts, int bytes);

void DrawPictureRunsPortable(const uint8_t* codes, const uint8_t (*ink)[3], const PictureRunsTarget& target);
void DarkenGlyphInkPortable(const GlyphInkTarget& target);
void SubtractAmountsPortable(uint8_t* pixels, const uint8_t* amounts, int bytes);
#ifdef WASHI_X86_DRAW_PATHS
void SubtractAmountsSsse3(uint8_t* pixels, const uint8_t* amounts, int bytes);
void SubtractAmountsAvx2(uint8_t* pixels, const uint8_t* amounts, int bytes);
void DrawPictureRunsSsse3(const uint8_t* codes, const uint8_t (*ink)[3], const PictureRunsTarget& target);
void DrawPictureRunsAvx2(const uint8_t* codes, const uint8_t (*ink)[3], const PictureRunsTarget& target);
void DarkenGlyphInkSsse3(const GlyphInkTarget& target);
#endif

}  // namespace washi
