#include <algorithm>
#include <cstddef>
#include <cstring>

#include "renderer/draw_paths.h"
#include "renderer/renderer.h"

namespace washi {

namespace {

LayerDraw Draw(const Renderer& renderer, uint8_t slot, uint16_t x, uint16_t y, uint8_t alpha) {
  LayerDraw draw;
  draw.Slot = slot;
  draw.Alpha = alpha;
  draw.X = x;
  draw.Y = y;
  if (slot < PictureSlotCount) {
    const PictureSlot& picture = renderer.Slots[slot];
    draw.Loads = picture.Loads;
    draw.Width = picture.Width;
    draw.Height = picture.Height;
    std::memcpy(draw.Palette, picture.Palette, sizeof draw.Palette);
  }
  return draw;
}

SubtractAmountsLoop SubtractAmountsOn(DrawPath path) {
#ifdef WASHI_X86_DRAW_PATHS
  if (path == DrawPath::Avx2) return SubtractAmountsAvx2;
  if (path == DrawPath::Ssse3) return SubtractAmountsSsse3;
#endif
  (void)path;
  return SubtractAmountsPortable;
}

// Sums what the drawn pictures take from each byte of the part of the page
// they cover. Drawn onto white, the pictures leave 255 less the sum (capped
// at 255) in each byte, with the very loops that draw them onto the frame.
void SumLayers(DrawPath path, const Renderer& renderer, LayerCanvas& canvas) {
  int left = PageWidth;
  int top = PageHeight;
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < canvas.DrawnCount; ++i) {
    const LayerDraw& draw = canvas.Drawn[i];
    if (draw.Slot >= PictureSlotCount) continue;
    const PictureArea area = PictureAreaAt(renderer.Slots[draw.Slot], draw.X, draw.Y);
    if (area.Rows == 0) continue;
    left = std::min<int>(left, draw.X);
    top = std::min<int>(top, draw.Y);
    right = std::max(right, draw.X + area.VisibleWidth);
    bottom = std::max(bottom, draw.Y + area.Rows);
  }
  if (left >= right || top >= bottom) left = top = right = bottom = 0;
  canvas.Left = static_cast<uint16_t>(left);
  canvas.Top = static_cast<uint16_t>(top);
  canvas.Right = static_cast<uint16_t>(right);
  canvas.Bottom = static_cast<uint16_t>(bottom);

  const auto covered = [&](int y) {
    return canvas.Amounts + (static_cast<std::ptrdiff_t>(y) * PageWidth + left) * 3;
  };
  const size_t rowBytes = static_cast<size_t>(right - left) * 3;
  for (int y = top; y < bottom; ++y) std::memset(covered(y), 255, rowBytes);
  for (int i = 0; i < canvas.DrawnCount; ++i) {
    const LayerDraw& draw = canvas.Drawn[i];
    if (draw.Slot >= PictureSlotCount) continue;
    DrawPictureInto(path, renderer.Slots[draw.Slot], canvas.Amounts, PageWidth, draw.X, draw.Y, draw.Alpha);
  }
  for (int y = top; y < bottom; ++y) {
    uint8_t* bytes = covered(y);
    for (size_t i = 0; i < rowBytes; ++i) bytes[i] = static_cast<uint8_t>(255 - bytes[i]);
  }
  canvas.Summed = true;
}

}  // namespace

int ListLayerDraws(const Renderer& renderer, LayerDraw (&draws)[2 * PictureLayerCount]) {
  int count = 0;
  for (const PictureLayer& layer : renderer.Layers) {
    if (layer.Shown != 0) draws[count++] = Draw(renderer, layer.Slot, layer.X, layer.Y, layer.Alpha);
    if (layer.PrevShown != 0 && layer.Alpha != 0) {
      draws[count++] = Draw(renderer, layer.PrevSlot, layer.PrevX, layer.PrevY, layer.PrevAlpha);
    }
  }
  return count;
}

namespace {

// Rows `top` up to `bottom` of the summed pictures.
void TakeSum(DrawPath path, const Renderer& renderer, int top, int bottom) {
  const LayerCanvas& canvas = renderer.Canvas;
  const SubtractAmountsLoop subtract = SubtractAmountsOn(path);
  const int bytes = (canvas.Right - canvas.Left) * 3;
  const std::ptrdiff_t rowStep = static_cast<std::ptrdiff_t>(renderer.Stride) * 3;
  for (int y = std::max<int>(canvas.Top, top); y < std::min<int>(canvas.Bottom, bottom); ++y) {
    subtract(renderer.Row0 + y * rowStep + canvas.Left * 3,
             canvas.Amounts + (static_cast<std::ptrdiff_t>(y) * PageWidth + canvas.Left) * 3, bytes);
  }
}

// Whether this frame's pictures differ from the last frame's; they become
// the last frame's, and a sum of the old ones no longer holds.
bool TakeDrawList(LayerCanvas& canvas, const LayerDraw* draws, int count) {
  if (count == canvas.DrawnCount && std::equal(draws, draws + count, canvas.Drawn)) return false;
  std::copy_n(draws, count, canvas.Drawn);
  canvas.DrawnCount = static_cast<uint8_t>(count);
  canvas.Summed = false;
  return true;
}

}  // namespace

void DrawLayersOn(DrawPath path, const Renderer& renderer) {
  if (renderer.Row0 == nullptr) return;
  LayerDraw draws[2 * PictureLayerCount];
  const int count = ListLayerDraws(renderer, draws);

  LayerCanvas& canvas = renderer.Canvas;
  if (TakeDrawList(canvas, draws, count)) {
    // Pictures that moved or changed strength this frame may well do so
    // again next frame (a fade): drawn as they are, not summed.
    for (int i = 0; i < count; ++i) {
      DrawPictureOn(path, renderer, draws[i].Slot, draws[i].X, draws[i].Y, draws[i].Alpha);
    }
    return;
  }
  if (count == 0) return;
  if (!canvas.Summed) SumLayers(path, renderer, canvas);
  TakeSum(path, renderer, 0, PageHeight);
}

void DrawLayerRows(DrawPath path, const Renderer& renderer, int top, int bottom) {
  if (renderer.Row0 == nullptr) return;
  LayerDraw draws[2 * PictureLayerCount];
  const int count = ListLayerDraws(renderer, draws);
  // A picture is decoded from its first row on, so part of one is drawn
  // from the sum, whatever it costs to make.
  LayerCanvas& canvas = renderer.Canvas;
  TakeDrawList(canvas, draws, count);
  if (count == 0) return;
  if (!canvas.Summed) SumLayers(path, renderer, canvas);
  TakeSum(path, renderer, top, bottom);
}

void DrawLayers(const Renderer& renderer) {
  static const DrawPath path = FastestDrawPath();
  DrawLayersOn(path, renderer);
}

}  // namespace washi
