#include "player/past_title_strip.h"

#include <string>

#include "player/strip_font.h"
#include "player/window_geometry.h"

namespace washi {

namespace {

constexpr uint8_t InkGrey = 44;
constexpr int32_t TextLeft = 48;  // after the title
constexpr int32_t TextTop = 3;

// Old paper: the grey kept in red, a little less in green, less in blue.
void PutAged(std::vector<uint8_t>& bgr, int32_t x, int32_t y, uint8_t grey) {
  uint8_t* pixel = &bgr[(static_cast<size_t>(y) * PageColumns + x) * 3];
  pixel[0] = static_cast<uint8_t>(grey * 200 / 255);
  pixel[1] = static_cast<uint8_t>(grey * 228 / 255);
  pixel[2] = grey;
}

}  // namespace

void DrawPastTitleStrip(const IndexedBitmap& image3, int32_t pagesBack, std::vector<uint8_t>& bgr) {
  for (int32_t y = 0; y < TitleStripHeight; ++y)
    for (int32_t x = 0; x < PageColumns; ++x) PutAged(bgr, x, y, image3.Row(y)[x]);

  const std::string text =
      "< " + std::to_string(pagesBack) + (pagesBack == 1 ? " page" : " pages") + " back - click to return";
  DrawStripText(text, TextLeft, TextTop, [&](int32_t x, int32_t y) { PutAged(bgr, x, y, InkGrey); });
}

}  // namespace washi
