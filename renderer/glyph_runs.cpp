#include <algorithm>

#include "format/glyph_record.h"
#include "renderer/renderer.h"

namespace washi {

namespace {

constexpr int FullStrength = 16;
constexpr int ChoiceStrength = 8;
constexpr int CaretRows = 16;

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

void DrawCaret(const Renderer& renderer) {
  // Blue, green, red of the caret's two columns.
  static constexpr uint8_t Colours[2][3] = {{32, 64, 0}, {96, 64, 128}};
  for (int r = 0; r < CaretRows; ++r) {
    const int y = renderer.CaretY + r;
    if (y >= PageHeight) break;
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

inline void Darken(uint8_t* pixel, int amount) {
  for (int c = 0; c < 3; ++c) {
    const int value = pixel[c] - amount;
    pixel[c] = static_cast<uint8_t>(value < 0 ? 0 : value);
  }
}

void DrawRun(const Renderer& renderer, const GlyphRun& run, int strength) {
  const uint8_t* header = SceneBytes(*renderer.Memory, run.Bitmap, InkPartHeaderBytes);
  if (header == nullptr) return;
  const int bytesPerRow = header[InkPartBytesPerRow];
  const int rows = header[InkPartRows];
  // A glyph whose ink does not lie wholly inside its region (the block buffer,
  // or its own memo slot) is damaged data: it is left out rather than drawn
  // from whatever follows.
  const uint8_t* ink = SceneBytes(*renderer.Memory, run.Bitmap,
                                  InkPartHeaderBytes + static_cast<uint32_t>(bytesPerRow * rows));
  if (ink == nullptr) return;
  ink += InkPartHeaderBytes;
  const int top = run.Y + header[InkPartVerticalOffset] / 2;
  // Columns beyond the page's right edge are dropped, not wrapped into the
  // next row.
  const int visiblePixels = std::min(2 * bytesPerRow, PageWidth - run.X);
  if (visiblePixels <= 0) return;
  const int wholePairs = visiblePixels / 2;
  for (int r = 0; r < rows; ++r, ink += bytesPerRow) {
    const int y = top + r;
    if (y >= GlyphRowLimit) return;
    uint8_t* pixel = PixelAt(renderer, run.X, y);
    // Ink level 0 takes nothing, so both nibbles can be applied unchecked.
    for (int i = 0; i < wholePairs; ++i, pixel += 6) {
      const uint8_t pair = ink[i];
      if (pair == 0) continue;
      Darken(pixel, (pair & 15) * strength);
      Darken(pixel + 3, (pair >> 4) * strength);
    }
    if (visiblePixels % 2 != 0) Darken(pixel, (ink[wholePairs] & 15) * strength);
  }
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

void DrawGlyphRuns(const Renderer& renderer) {
  if (renderer.Row0 == nullptr || renderer.Memory == nullptr) return;
  if (renderer.CaretX != 0 && (renderer.FrameCounter & 16) != 0) DrawCaret(renderer);
  for (int i = 0; i < renderer.RunCount; ++i) {
    const GlyphRun& run = renderer.GlyphRunList[i];
    if (run.Fade >= 0) DrawRun(renderer, run, run.Fade);
  }
}

}  // namespace washi
