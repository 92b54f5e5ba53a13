#pragma once

// Turns an image into a picture record. The player draws pictures as ink:
// each colour takes an amount from every channel of what lies below. On white
// paper an image's pixel of colour c therefore needs the ink 255 - c (scaled
// by its opacity); the encoder quantises that ink to the record's 5-bit
// amounts, keeps at most 63 ink colours (with libimagequant choosing them when
// the image has more) and run-length codes the pixels. Pixels without ink
// become the transparent colour 0.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/page.h"
#include "format/picture_record.h"
#include "tools/blockwriter/block_writer.h"

namespace washi::scene {

// A picture may cover the page, and no more.
inline constexpr int PictureWidthLimit = PageWidth;
inline constexpr int PictureHeightLimit = PageHeight;
inline constexpr int PictureInkColours = PictureColourCount - 1;  // colour 0 is transparent

struct RgbaImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;  // red, green, blue, alpha; rows from the top
};

// The 5-bit ink amount (0..31) that, drawn at full strength on white paper,
// comes closest to leaving `ink` taken from a channel.
uint8_t QuantiseInk(int ink);

// Fills `picture`; on failure (size or code limits) returns false with the
// rest of a sentence about the picture in `error` ("is 700 x 400 pixels; ...").
bool EncodeInkPicture(const RgbaImage& image, PictureSpec& picture, std::string& error);

}  // namespace washi::scene
