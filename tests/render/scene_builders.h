#pragma once

// Small glyphs and pictures for fixture games, each recognisable in a frame.

#include <cstdint>
#include <vector>

#include "tools/blockwriter/block_writer.h"

namespace washi::testing {

// A 24 x 24 glyph (advance 24) whose ink draws shape `shape` (0..3: box,
// cross, diagonal, disc), so that frames show which glyph stands where.
inline GlyphSpec PatternGlyph(int shape, uint8_t breakFlags = 0) {
  GlyphSpec glyph;
  glyph.BreakFlags = breakFlags;
  glyph.Advance = 24;
  glyph.BytesPerRow = 12;
  glyph.Rows = 24;
  for (int y = 0; y < 24; ++y) {
    for (int column = 0; column < 12; ++column) {
      uint8_t pair = 0;
      for (int half = 0; half < 2; ++half) {
        const int x = 2 * column + half;
        bool ink = false;
        switch (shape % 4) {
          case 0:
            ink = x < 3 || x > 20 || y < 3 || y > 20;
            break;
          case 1:
            ink = (x >= 10 && x <= 13) || (y >= 10 && y <= 13);
            break;
          case 2:
            ink = x - y >= -2 && x - y <= 2;
            break;
          default:
            ink = (x - 12) * (x - 12) + (y - 12) * (y - 12) <= 100;
            break;
        }
        const uint8_t level = static_cast<uint8_t>(ink ? 8 + (x + y) % 8 : 0);
        pair = static_cast<uint8_t>(pair | (level << (4 * half)));
      }
      glyph.Ink.push_back(pair);
    }
  }
  return glyph;
}

// A width x height picture of horizontal colour bands with a transparent
// frame one pixel wide.
inline PictureSpec BandPicture(int16_t width, int16_t height) {
  PictureSpec picture;
  picture.Width = width;
  picture.Height = height;
  picture.Palette[1] = 0x001F;  // ink from red only: shows cyan
  picture.Palette[2] = 0x03E0;  // from green: magenta
  picture.Palette[3] = 0x7C00;  // from blue: yellow
  picture.Palette[4] = 0x4210;  // grey
  std::vector<uint8_t> indices;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      indices.push_back(static_cast<uint8_t>(edge ? 0 : 1 + (y / 8) % 4));
    }
  }
  picture.Runs = EncodePictureRuns(indices);
  return picture;
}

}  // namespace washi::testing
