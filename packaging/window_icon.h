#pragma once

// The program's icon: the paper window as it lies on the desktop (title
// strip, page, shadow strips and folded corner), drawn from the window's own
// artwork so that the icon always looks like the window it opens.

#include <cstdint>
#include <vector>

namespace washi {

// Straight (not premultiplied) 8-bit RGBA, rows top-down.
struct RgbaImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Pixels;  // Width * Height * 4 bytes
};

// The whole 656 x 384 window over a transparent desktop: the title strip and
// the blank page opaque, the shadow strips and the folded corner's shading
// as black of the strength they darken the desktop with, the rest of the
// folded corner clear.
RgbaImage DrawWindowPicture();

// `picture` shrunk to fit a `size` x `size` square, centred, each pixel the
// average of the area it covers (weighted by alpha, so that clear pixels lend
// no colour to the edges); what the picture leaves of the square is clear.
// `size` is at least 1.
RgbaImage ShrinkIntoSquare(const RgbaImage& picture, int32_t size);

}  // namespace washi
