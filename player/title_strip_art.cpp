/*
 * Paints the title strip into an indexed picture in layers: a shaded face, then bevel and frame
 * lines, then the title text, then the close box and its cross. Each layer overwrites the pixels
 * of the ones before it.
 */
#include "player/title_strip_art.h"

#include <cstdint>

#include "player/strip_font.h"
#include "player/window_geometry.h"

namespace washi {

namespace {

constexpr uint8_t FrameGrey = 120;
constexpr uint8_t HighlightGrey = 250;
constexpr uint8_t LowlightGrey = 184;
constexpr uint8_t InkGrey = 44;
constexpr uint8_t BoxFrameGrey = 96;
constexpr uint8_t BoxFaceGrey = 242;

constexpr int32_t CloseBoxLeft = 625;
constexpr int32_t CloseBoxTop = 3;
constexpr int32_t CloseBoxSize = 10;

constexpr int32_t TitleLeft = 8;
constexpr int32_t TitleTop = 3;

}  // namespace

// The face index drops by 2 per row from 238. The frame and bevel overwrite rows 0, 1 and the last
// two, so the first row left unchanged is row 2, at 234.
void DrawTitleStrip(IndexedBitmap& picture) {
  // The bar: a light face that darkens a little towards its lower edge.
  for (int32_t y = 0; y < TitleStripHeight; ++y)
    for (int32_t x = 0; x < PageColumns; ++x) picture.SetIndex(x, y, static_cast<uint8_t>(238 - y * 2));
  for (int32_t x = 0; x < PageColumns; ++x) {
    picture.SetIndex(x, 0, FrameGrey);
    picture.SetIndex(x, TitleStripHeight - 1, FrameGrey);
    if (x > 0 && x < PageColumns - 1) {
      picture.SetIndex(x, 1, HighlightGrey);
      picture.SetIndex(x, TitleStripHeight - 2, LowlightGrey);
    }
  }
  // The side columns replace the face and bevel ends with frame grey.
  for (int32_t y = 0; y < TitleStripHeight; ++y) {
    picture.SetIndex(0, y, FrameGrey);
    picture.SetIndex(PageColumns - 1, y, FrameGrey);
  }

  // The text is inked over the finished bar, and its returned end column is not used.
  DrawStripText("washi", TitleLeft, TitleTop, [&](int32_t x, int32_t y) { picture.SetIndex(x, y, InkGrey); });

  // The close box, with a cross corner to corner inside its frame.
  for (int32_t y = CloseBoxTop; y < CloseBoxTop + CloseBoxSize; ++y)
    for (int32_t x = CloseBoxLeft; x < CloseBoxLeft + CloseBoxSize; ++x) {
      const bool edge = y == CloseBoxTop || y == CloseBoxTop + CloseBoxSize - 1 || x == CloseBoxLeft ||
                        x == CloseBoxLeft + CloseBoxSize - 1;
      picture.SetIndex(x, y, edge ? BoxFrameGrey : BoxFaceGrey);
    }
  // Six pixels per diagonal: (627,5) to (632,10) and (632,5) to (627,10), one face pixel inside
  // the frame.
  for (int32_t i = 0; i < CloseBoxSize - 4; ++i) {
    picture.SetIndex(CloseBoxLeft + 2 + i, CloseBoxTop + 2 + i, InkGrey);
    picture.SetIndex(CloseBoxLeft + CloseBoxSize - 3 - i, CloseBoxTop + 2 + i, InkGrey);
  }
}

}  // namespace washi
