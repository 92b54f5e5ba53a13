/*
 * Draws the paper window as it sits on the desktop and shrinks it into square icons.
 * DrawWindowPicture builds one full-size straight-RGBA picture from the form's shading, its
 * compact shape mask and the renderer's paper layer. Title-strip pixels take the shading's
 * colours, page pixels take the paper's greys, and shadow pixels become black whose alpha is how
 * much the shading darkens. ShrinkIntoSquare then averages that picture down, area-weighted and
 * alpha-weighted, into a centred square.
 */
#include "packaging/window_icon.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "renderer/renderer.h"
#include "player/artwork.h"
#include "player/window_geometry.h"

namespace washi {

namespace {

void SetPixel(RgbaImage& image, int32_t x, int32_t y, uint32_t rgb, uint8_t alpha) {
  // x and y must lie inside the image; pixels are row-major, four bytes each.
  uint8_t* pixel = &image.Pixels[(static_cast<size_t>(y) * image.Width + x) * 4];
  pixel[0] = static_cast<uint8_t>(rgb >> 16);
  pixel[1] = static_cast<uint8_t>(rgb >> 8);
  pixel[2] = static_cast<uint8_t>(rgb);
  pixel[3] = alpha;
}

// How much of the source cell [cell, cell + 1) lies in [from, to).
double Overlap(int32_t cell, double from, double to) {
  // For example, cell 2 with [1.5, 2.25) overlaps by 2.25 - 2 = 0.25.
  return std::max(0.0, std::min(to, cell + 1.0) - std::max(from, static_cast<double>(cell)));
}

}  // namespace

RgbaImage DrawWindowPicture() {
  const IndexedBitmap shading = MakeShading();
  const IndexedBitmap compactShape = MakeCompactShapeMask();
  // The renderer's paper as a fresh page shows it; the tables are large.
  const auto renderer = std::make_unique<Renderer>(nullptr);

  RgbaImage picture{shading.Width, shading.Height, {}};
  picture.Pixels.assign(static_cast<size_t>(picture.Width) * picture.Height * 4, 0);
  for (int32_t y = 0; y < picture.Height; ++y)
    for (int32_t x = 0; x < picture.Width; ++x) {
      const bool onPage = x < PageColumns && y < PageBottom;
      // Index 0 of the compact mask is the opaque window body.
      if (onPage && compactShape.Colour(x, y) == 0) {
        if (y < TitleStripHeight) {
          SetPixel(picture, x, y, static_cast<uint32_t>(shading.Colour(x, y)), 255);
        } else {
          // The paper layer starts below the title strip. Multiplying by 0x010101 copies the grey
          // into red, green and blue, so 0xC8 becomes 0xC8C8C8.
          const uint32_t grey = renderer->PaperLayer[(y - TitleStripHeight) * PageColumns + x];
          SetPixel(picture, x, y, grey * 0x010101u, 255);
        }
      } else if (!onPage || y >= TitleStripHeight) {
        // Where the shading keeps a share m of the desktop, black of
        // strength 255 - m darkens it alike over any desktop (255 keeps it
        // whole: clear). The title strip's clipped corners stay clear.
        SetPixel(picture, x, y, 0, static_cast<uint8_t>(255 - shading.Index(x, y)));
      }
    }
  return picture;
}

RgbaImage ShrinkIntoSquare(const RgbaImage& picture, int32_t size) {
  // For a 656 x 384 picture at size 32: the scale is about 0.0488, giving 32 x 19 pixels, left 0
  // and top 6. stepX is 20.5 and stepY is about 20.21 source pixels.
  const double scale = static_cast<double>(size) / std::max(picture.Width, picture.Height);
  // The clamp keeps a very thin picture at least one pixel wide or tall.
  const auto width = std::clamp(static_cast<int32_t>(std::lround(picture.Width * scale)), 1, size);
  const auto height = std::clamp(static_cast<int32_t>(std::lround(picture.Height * scale)), 1, size);
  const int32_t left = (size - width) / 2;
  const int32_t top = (size - height) / 2;
  const double stepX = static_cast<double>(picture.Width) / width;
  const double stepY = static_cast<double>(picture.Height) / height;

  RgbaImage icon{size, size, {}};
  icon.Pixels.assign(static_cast<size_t>(size) * size * 4, 0);
  for (int32_t row = 0; row < height; ++row) {
    const double fromY = row * stepY;
    const double toY = fromY + stepY;
    for (int32_t column = 0; column < width; ++column) {
      const double fromX = column * stepX;
      const double toX = fromX + stepX;
      double sum[4] = {};
      double area = 0;
      // The ceiling is capped at the picture's edge, since rounding can push toY or toX just past
      // it.
      const auto lastY = std::min(picture.Height, static_cast<int32_t>(std::ceil(toY)));
      const auto lastX = std::min(picture.Width, static_cast<int32_t>(std::ceil(toX)));
      for (auto y = static_cast<int32_t>(fromY); y < lastY; ++y)
        for (auto x = static_cast<int32_t>(fromX); x < lastX; ++x) {
          const double weight = Overlap(x, fromX, toX) * Overlap(y, fromY, toY);
          const uint8_t* pixel = &picture.Pixels[(static_cast<size_t>(y) * picture.Width + x) * 4];
          // Colours are weighted by coverage times alpha, so clear source pixels add nothing to
          // the colour average.
          const double alpha = weight * pixel[3];
          for (int channel = 0; channel < 3; ++channel) sum[channel] += alpha * pixel[channel];
          sum[3] += alpha;
          area += weight;
        }
      uint8_t* out = &icon.Pixels[(static_cast<size_t>(top + row) * size + left + column) * 4];
      // A fully clear area leaves the output pixel at zero, which also avoids dividing by zero.
      if (sum[3] <= 0) continue;
      for (int channel = 0; channel < 3; ++channel)
        out[channel] = static_cast<uint8_t>(std::lround(sum[channel] / sum[3]));
      // Alpha is the coverage-weighted mean of the source alphas.
      out[3] = static_cast<uint8_t>(std::lround(sum[3] / area));
    }
  }
  return icon;
}

}  // namespace washi
