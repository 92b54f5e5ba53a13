#include <algorithm>
#include <cstring>

#include "format/byte_order.h"
#include "renderer/draw_paths.h"
#include "renderer/renderer.h"

namespace washi {

void LoadPicture(Renderer& renderer, uint8_t slot, Position record) {
  // Pictures live in blocks only; the memo store holds glyphs.
  if (slot >= PictureSlotCount || renderer.Memory == nullptr || record >= BlockBufferSize) return;
  const uint8_t* header = SceneBytes(*renderer.Memory, record, PictureHeaderBytes);
  if (header == nullptr) return;
  PictureSlot& target = renderer.Slots[slot];
  target.Width = static_cast<int16_t>(ReadLe16(header + PictureWidthField));
  target.Height = static_cast<int16_t>(ReadLe16(header + PictureHeightField));
  for (int i = 0; i < PictureColourCount; ++i) {
    const uint16_t word = ReadLe16(header + PicturePaletteField + 2 * i);
    target.Palette[i][0] = PaletteInk(word, PaletteBlueShift);
    target.Palette[i][1] = PaletteInk(word, PaletteGreenShift);
    target.Palette[i][2] = PaletteInk(word, PaletteRedShift);
  }
  // Near the end of the buffer only what is left is copied; the rest of the
  // slot keeps the codes of the picture that was there before.
  const uint32_t available = BytesToRegionEnd(record) - PictureHeaderBytes;
  const uint32_t count = std::min(available, PictureRunBytes);
  const uint8_t* codes = SceneBytes(*renderer.Memory, record, PictureHeaderBytes + count);
  if (codes != nullptr) std::memcpy(target.Runs, codes + PictureHeaderBytes, count);
  renderer.SlotSources[slot] = {renderer.Memory->Loaded, record};
  ++target.Loads;
}

PictureArea PictureAreaAt(const PictureSlot& picture, uint16_t x, uint16_t y) {
  const int width = picture.Width;
  const int rows = std::min<int>(picture.Height, PageHeight - y);
  // Columns right of the page are decoded (a run may carry on into the next
  // row) but never written: with none on the page, nothing is.
  const int visibleWidth = std::clamp(PageWidth - x, 0, width);
  if (width <= 0 || rows <= 0 || visibleWidth <= 0) return {};
  return {rows, visibleWidth};
}

void DrawPictureInto(DrawPath path, const PictureSlot& picture, uint8_t* row0, int32_t stride, uint16_t x,
                     uint16_t y, uint8_t alpha) {
  const PictureArea area = PictureAreaAt(picture, x, y);
  if (area.Rows == 0) return;

  // The strength is the same for every pixel, so scale the palette once.
  uint8_t ink[PictureColourCount][3];
  for (int k = 0; k < PictureColourCount; ++k) {
    for (int c = 0; c < 3; ++c) ink[k][c] = static_cast<uint8_t>(picture.Palette[k][c] * alpha / 256);
  }
  PictureRunsTarget target;
  target.RowStepBytes = static_cast<std::ptrdiff_t>(stride) * 3;
  target.FirstRow = row0 + y * target.RowStepBytes + x * 3;
  target.Rows = area.Rows;
  target.Width = picture.Width;
  target.VisibleWidth = area.VisibleWidth;
#ifdef WASHI_X86_DRAW_PATHS
  if (path == DrawPath::Avx2) {
    DrawPictureRunsAvx2(picture.Runs, ink, target);
    return;
  }
  if (path == DrawPath::Ssse3) {
    DrawPictureRunsSsse3(picture.Runs, ink, target);
    return;
  }
#endif
  (void)path;
  DrawPictureRunsPortable(picture.Runs, ink, target);
}

void DrawPictureOn(DrawPath path, const Renderer& renderer, uint8_t slot, uint16_t x, uint16_t y,
                   uint8_t alpha) {
  if (slot >= PictureSlotCount || renderer.Row0 == nullptr) return;
  DrawPictureInto(path, renderer.Slots[slot], renderer.Row0, renderer.Stride, x, y, alpha);
}

void DrawPicture(const Renderer& renderer, uint8_t slot, uint16_t x, uint16_t y, uint8_t alpha) {
  static const DrawPath path = FastestDrawPath();
  DrawPictureOn(path, renderer, slot, x, y, alpha);
}

void SubtractAmountsPortable(uint8_t* pixels, const uint8_t* amounts, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    const int value = pixels[i] - amounts[i];
    pixels[i] = static_cast<uint8_t>(value < 0 ? 0 : value);
  }
}

void DrawPictureRunsPortable(const uint8_t* codes, const uint8_t (*ink)[3], const PictureRunsTarget& target) {
  const int width = target.Width;
  const int visibleWidth = target.VisibleWidth;
  const auto paint = [](uint8_t* rowPixels, int from, int to, const uint8_t* amount) {
    for (int j = from; j < to; ++j) {
      uint8_t* pixel = rowPixels + j * 3;
      for (int c = 0; c < 3; ++c) {
        const int value = pixel[c] - amount[c];
        pixel[c] = static_cast<uint8_t>(value < 0 ? 0 : value);
      }
    }
  };

  uint32_t code = 0;
  int row = 0;
  int column = 0;
  uint8_t* rowPixels = target.FirstRow;
  while (true) {
    PictureRun run;
    if (!ReadPictureRun(codes, PictureRunBytes, code, run)) return;  // codes ran out: the rest stays undrawn
    int length = run.length;
    const int colour = run.colour;
    if (column + length < width) {
      if (colour != 0) paint(rowPixels, column, std::min(column + length, visibleWidth), ink[colour]);
      column += length;
      continue;
    }
    // The run reaches the end of the row and may carry on into the next.
    while (length > 0) {
      const int take = std::min(length, width - column);
      if (colour != 0) paint(rowPixels, column, std::min(column + take, visibleWidth), ink[colour]);
      column += take;
      length -= take;
      if (column == width) {
        column = 0;
        if (++row == target.Rows) return;
        rowPixels += target.RowStepBytes;
      }
    }
  }
}

}  // namespace washi
