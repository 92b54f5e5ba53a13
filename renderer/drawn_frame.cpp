/*
 * Redraws only what has changed since the last frame. DrawFrame compares the renderer with its
 * record of what it last drew: frame buffer, scene memory writes, paper loads, picture draws,
 * glyph runs and caret. If any of the first five differ, it repaints the whole page; otherwise it
 * redraws just the band of rows where glyph runs or the caret changed. It stores that band in
 * ChangedTop and ChangedBottom, both 0 when nothing was drawn. ForgetDrawnFrame makes the next
 * DrawFrame repaint everything.
 */
#include <algorithm>

#include "renderer/draw_paths.h"
#include "renderer/renderer.h"

namespace washi {

namespace {

bool CaretShown(const Renderer& renderer) {
  // The caret blinks, shown while bit 4 of the counter is set (16 frames on, 16 off); CaretX 0
  // means there is no caret.
  return renderer.CaretX != 0 && (renderer.FrameCounter & 16) != 0;
}

struct Band {
  // Starts empty (Top past Bottom); Take widens it over each non-empty span and ignores empty
  // ones.
  int Top = PageHeight;
  int Bottom = 0;

  void Take(RowSpan rows) {
    if (rows.Top >= rows.Bottom) return;
    Top = std::min(Top, rows.Top);
    Bottom = std::max(Bottom, rows.Bottom);
  }
};

// The rows where the glyph runs and the caret now differ from those drawn
// last. The ink of a run at the same place is the same, as scene memory has
// not been written since.
Band ChangedGlyphRows(const Renderer& renderer, const DrawnFrame& drawn) {
  Band band;
  const int runs = std::max<int>(drawn.RunCount, renderer.RunCount);
  for (int i = 0; i < runs; ++i) {
    const bool before = i < drawn.RunCount;
    const bool now = i < renderer.RunCount;
    // An unchanged run at the same index adds nothing; otherwise both its old and new rows are
    // taken, so ink is cleared where it was and drawn where it now is.
    if (before && now && drawn.Runs[i] == renderer.GlyphRunList[i]) continue;
    if (before) band.Take(GlyphRunRows(renderer, drawn.Runs[i]));
    if (now) band.Take(GlyphRunRows(renderer, renderer.GlyphRunList[i]));
  }
  const bool caret = CaretShown(renderer);
  if (caret != drawn.CaretShown ||
      (caret && (renderer.CaretX != drawn.CaretX || renderer.CaretY != drawn.CaretY))) {
    if (drawn.CaretShown) band.Take(CaretRows(drawn.CaretY));
    if (caret) band.Take(CaretRows(renderer.CaretY));
  }
  return band;
}

}  // namespace

void ForgetDrawnFrame(Renderer& renderer) {
  renderer.Drawn.Known = false;
}

void DrawFrame(Renderer& renderer) {
  static const DrawPath path = FastestDrawPath();
  DrawnFrame& drawn = renderer.Drawn;
  LayerDraw layers[2 * PictureLayerCount];
  const int layerCount = ListLayerDraws(renderer, layers);
  const uint32_t memoryWrites = renderer.Memory != nullptr ? renderer.Memory->Writes : 0;

  Band band;
  if (drawn.Known && drawn.Row0 == renderer.Row0 && drawn.Stride == renderer.Stride &&
      drawn.Memory == renderer.Memory && drawn.MemoryWrites == memoryWrites &&
      drawn.PaperLoads == renderer.PaperLoads && drawn.LayerCount == layerCount &&
      std::equal(layers, layers + layerCount, drawn.Layers)) {
    band = ChangedGlyphRows(renderer, drawn);
  } else {
    band = Band{0, PageHeight};
  }

  // With no frame buffer attached nothing was drawn, so the next frame must repaint everything.
  drawn.Known = renderer.Row0 != nullptr;
  drawn.Row0 = renderer.Row0;
  drawn.Stride = renderer.Stride;
  drawn.Memory = renderer.Memory;
  drawn.MemoryWrites = memoryWrites;
  drawn.PaperLoads = renderer.PaperLoads;
  std::copy_n(layers, layerCount, drawn.Layers);
  drawn.LayerCount = static_cast<uint8_t>(layerCount);
  std::copy_n(renderer.GlyphRunList, renderer.RunCount, drawn.Runs);
  drawn.RunCount = renderer.RunCount;
  drawn.CaretShown = CaretShown(renderer);
  drawn.CaretX = renderer.CaretX;
  drawn.CaretY = renderer.CaretY;

  if (band.Top >= band.Bottom) {
    renderer.ChangedTop = renderer.ChangedBottom = 0;
    return;
  }
  renderer.ChangedTop = static_cast<uint16_t>(band.Top);
  renderer.ChangedBottom = static_cast<uint16_t>(band.Bottom);
  // For the whole page the full draws are used; these draw changed pictures directly rather than
  // through the summed canvas.
  if (band.Top == 0 && band.Bottom == PageHeight) {
    DrawPaper(renderer);
    DrawLayersOn(path, renderer);
    DrawGlyphRunsOn(path, renderer);
    return;
  }
  DrawPaperRows(renderer, band.Top, band.Bottom);
  DrawLayerRows(path, renderer, band.Top, band.Bottom);
  DrawGlyphRunRows(path, renderer, band.Top, band.Bottom);
}

}  // namespace washi
