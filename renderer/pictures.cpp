#include <algorithm>
#include <cstring>

#include "format/byte_order.h"
#include "renderer/renderer.h"

namespace washi {

namespace {

uint8_t* RowStart(const Renderer& renderer, int y) {
  return renderer.Row0 + static_cast<std::ptrdiff_t>(y) * renderer.Stride * 3;
}

}  // namespace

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
}

void DrawPicture(const Renderer& renderer, uint8_t slot, uint16_t x, uint16_t y, uint8_t alpha) {
  if (slot >= PictureSlotCount || renderer.Row0 == nullptr) return;
  const PictureSlot& picture = renderer.Slots[slot];
  const int width = picture.Width;
  const int rows = std::min<int>(picture.Height, PageHeight - y);
  if (width <= 0 || rows <= 0) return;

  // The strength is the same for every pixel, so scale the palette once.
  uint8_t ink[PictureColourCount][3];
  for (int k = 0; k < PictureColourCount; ++k) {
    for (int c = 0; c < 3; ++c) ink[k][c] = static_cast<uint8_t>(picture.Palette[k][c] * alpha / 256);
  }
  // Columns right of the page are decoded (a run may carry on into the next
  // row) but never written.
  const int visibleWidth = std::clamp(PageWidth - x, 0, width);

  const auto paint = [&](uint8_t* rowPixels, int from, int to, const uint8_t* amount) {
    for (int j = from; j < to; ++j) {
      uint8_t* pixel = rowPixels + (x + j) * 3;
      for (int c = 0; c < 3; ++c) {
        const int value = pixel[c] - amount[c];
        pixel[c] = static_cast<uint8_t>(value < 0 ? 0 : value);
      }
    }
  };

  uint32_t code = 0;
  int row = 0;
  int column = 0;
  uint8_t* rowPixels = RowStart(renderer, y);
  while (true) {
    if (code >= PictureRunBytes) return;  // codes ran out: the rest stays undrawn
    const uint8_t b = picture.Runs[code++];
    int length;
    int colour;
    if (b != 0) {
      length = (b >> 6) + 1;
      colour = b & 63;
    } else {
      if (code >= PictureRunBytes) return;
      length = picture.Runs[code++] + 1;
      colour = 0;
    }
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
        if (++row == rows) return;
        rowPixels = RowStart(renderer, y + row);
      }
    }
  }
}

}  // namespace washi
