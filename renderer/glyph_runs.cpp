#include <algorithm>

#include "format/glyph_record.h"
#include "renderer/draw_paths.h"
#include "renderer/renderer.h"

namespace washi {

namespace {

constexpr int FullStrength = 16;
constexpr int ChoiceStrength = 8;
constexpr int CaretHeight = 16;

constexpr bool AlwaysFull(uint8_t group) {
  return group == MemoPageALitGroup || group == MemoPageBLitGroup;
}

int16_t NextFade(int16_t fade, uint8_t group, uint8_t hoverGroup) {
  int f = fade;
  if (group == 0 || group == hoverGroup) {
    ++f;
  } else if (f < ChoiceStrength) {
    ++f;
  } else if (f > ChoiceStrength) {
    --f;
  }
  if ((group != 0 && group == hoverGroup) || AlwaysFull(group) || f > FullStrength) f = FullStrength;
  return static_cast<int16_t>(f);
}

uint8_t* PixelAt(const Renderer& renderer, int x, int y) {
  return renderer.Row0 + (static_cast<std::ptrdiff_t>(y) * renderer.Stride + x) * 3;
}

// Rows `top` up to `bottom` of the caret.
void DrawCaret(const Renderer& renderer, int top, int bottom) {
  // Blue, green, red of the caret's two columns.
  static constexpr uint8_t Colours[2][3] = {{32, 64, 0}, {96, 64, 128}};
  const RowSpan rows = CaretRows(renderer.CaretY);
  for (int y = std::max(rows.Top, top); y < std::min(rows.Bottom, bottom); ++y) {
    for (int column = 0; column < 2; ++column) {
      const int x = renderer.CaretX + column;
      if (x >= PageWidth) continue;
      uint8_t* pixel = PixelAt(renderer, x, y);
      pixel[0] = Colours[column][0];
      pixel[1] = Colours[column][1];
      pixel[2] = Colours[column][2];
    }
  }
}

// Where a run's ink lies, or nothing (Rows 0) when it draws nothing.
struct RunInk {
  const uint8_t* Ink = nullptr;
  int BytesPerRow = 0;
  int Top = 0;
  int Rows = 0;
  int Pixels = 0;
};

RunInk FindRunInk(const Renderer& renderer, const GlyphRun& run) {
  if (renderer.Memory == nullptr) return {};
  const uint8_t* header = SceneBytes(*renderer.Memory, run.Bitmap, InkPartHeaderBytes);
  if (header == nullptr) return {};
  const int bytesPerRow = header[InkPartBytesPerRow];
  const int rows = header[InkPartRows];
  // A glyph whose ink does not lie wholly inside its region (the block buffer,
  // or its own memo slot) is damaged data: it is left out rather than drawn
  // from whatever follows.
  const uint8_t* ink = SceneBytes(*renderer.Memory, run.Bitmap,
                                  InkPartHeaderBytes + static_cast<uint32_t>(bytesPerRow * rows));
  if (ink == nullptr) return {};
  const int top = run.Y + header[InkPartVerticalOffset] / 2;
  // Columns beyond the page's right edge are dropped, not wrapped into the
  // next row.
  const int visiblePixels = std::min(2 * bytesPerRow, PageWidth - run.X);
  const int visibleRows = std::min(rows, GlyphRowLimit - top);
  // Ink level 0 and strength 0 take nothing.
  if (visiblePixels <= 0 || visibleRows <= 0 || run.Fade <= 0) return {};
  return {ink + InkPartHeaderBytes, bytesPerRow, top, visibleRows, visiblePixels};
}

// Rows `top` up to `bottom` of a run.
void DrawRun(DrawPath path, const Renderer& renderer, const GlyphRun& run, int top, int bottom) {
  const RunInk found = FindRunInk(renderer, run);
  const int first = std::max(found.Top, top);
  const int end = std::min(found.Top + found.Rows, bottom);
  if (found.Rows == 0 || first >= end) return;
  GlyphInkTarget target;
  target.FirstPixel = PixelAt(renderer, run.X, first);
  target.RowStepBytes = static_cast<std::ptrdiff_t>(renderer.Stride) * 3;
  target.Ink = found.Ink + static_cast<std::ptrdiff_t>(first - found.Top) * found.BytesPerRow;
  target.BytesPerRow = found.BytesPerRow;
  target.Rows = end - first;
  target.Pixels = found.Pixels;
  target.Strength = run.Fade;
#ifdef WASHI_X86_DRAW_PATHS
  // Glyph rows are too short to gain from wider registers.
  if (path == DrawPath::Ssse3 || path == DrawPath::Avx2) {
    DarkenGlyphInkSsse3(target);
    return;
  }
#endif
  (void)path;
  DarkenGlyphInkPortable(target);
}

}  // namespace

void ClearGlyphRuns(Renderer& renderer) {
  renderer.RunCount = 0;
}

void AddGlyphRun(Renderer& renderer, uint16_t x, uint16_t y, int16_t fade, Position bitmap, uint8_t group) {
  GlyphRun& run = renderer.GlyphRunList[renderer.RunCount];
  run.X = x;
  run.Y = y;
  run.Fade = fade;
  run.Bitmap = bitmap;
  run.Group = group;
  ++renderer.RunCount;
}

void SetHoverGroup(Renderer& renderer, uint8_t group) {
  renderer.HoverGroup = group;
}

void SetCaret(Renderer& renderer, uint16_t x, uint16_t y) {
  renderer.CaretX = x;
  renderer.CaretY = y;
}

bool GlyphFadesAtRest(const Renderer& renderer, uint8_t hoverGroup) {
  for (int i = 0; i < renderer.RunCount; ++i) {
    const GlyphRun& run = renderer.GlyphRunList[i];
    if (NextFade(run.Fade, run.Group, hoverGroup) != run.Fade) return false;
  }
  return true;
}

uint32_t FramesBeforeCaretBlinks(const Renderer& renderer) {
  if (renderer.CaretX == 0) return FramesUnbounded;
  // The caret shows while bit 4 of the counter is set: it changes when the
  // count passes the next multiple of 16 (or wraps to 0, which is one).
  return static_cast<uint32_t>(15 - (renderer.FrameCounter & 15));
}

void PassFramesAtRest(Renderer& renderer, uint32_t frames) {
  renderer.FrameCounter = static_cast<uint16_t>(renderer.FrameCounter + frames);
}

void AdvanceGlyphFades(Renderer& renderer) {
  ++renderer.FrameCounter;
  for (int i = 0; i < renderer.RunCount; ++i) {
    GlyphRun& run = renderer.GlyphRunList[i];
    run.Fade = NextFade(run.Fade, run.Group, renderer.HoverGroup);
  }
}

RowSpan CaretRows(uint16_t caretY) {
  return {std::min<int>(caretY, PageHeight), std::min(caretY + CaretHeight, PageHeight)};
}

RowSpan GlyphRunRows(const Renderer& renderer, const GlyphRun& run) {
  const RunInk found = FindRunInk(renderer, run);
  return {found.Top, found.Top + found.Rows};
}

void DrawGlyphRunRows(DrawPath path, const Renderer& renderer, int top, int bottom) {
  if (renderer.Row0 == nullptr || renderer.Memory == nullptr) return;
  if (renderer.CaretX != 0 && (renderer.FrameCounter & 16) != 0) DrawCaret(renderer, top, bottom);
  for (int i = 0; i < renderer.RunCount; ++i) DrawRun(path, renderer, renderer.GlyphRunList[i], top, bottom);
}

void DrawGlyphRunsOn(DrawPath path, const Renderer& renderer) {
  DrawGlyphRunRows(path, renderer, 0, PageHeight);
}

void DrawGlyphRuns(const Renderer& renderer) {
  static const DrawPath path = FastestDrawPath();
  DrawGlyphRunsOn(path, renderer);
}

void DarkenGlyphInkPortable(const GlyphInkTarget& target) {
  const auto darken = [](uint8_t* pixel, int amount) {
    for (int c = 0; c < 3; ++c) {
      const int value = pixel[c] - amount;
      pixel[c] = static_cast<uint8_t>(value < 0 ? 0 : value);
    }
  };
  const int wholePairs = target.Pixels / 2;
  const uint8_t* ink = target.Ink;
  uint8_t* rowPixels = target.FirstPixel;
  for (int r = 0; r < target.Rows; ++r, ink += target.BytesPerRow, rowPixels += target.RowStepBytes) {
    uint8_t* pixel = rowPixels;
    // Ink level 0 takes nothing, so both nibbles can be applied unchecked.
    for (int i = 0; i < wholePairs; ++i, pixel += 6) {
      const uint8_t pair = ink[i];
      if (pair == 0) continue;
      darken(pixel, (pair & 15) * target.Strength);
      darken(pixel + 3, (pair >> 4) * target.Strength);
    }
    if (target.Pixels % 2 != 0) darken(pixel, (ink[wholePairs] & 15) * target.Strength);
  }
}

}  // namespace washi
