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

#include "tools/blockwriter/block_writer.h"

namespace washi::scene {

inline constexpr int PictureWidthLimit = 640;
inline constexpr int PictureHeightLimit = 352;
inline constexpr size_t PictureCodeLimit = 131072;
inline constexpr int PictureInkColours = 63;

struct RgbaImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;  // red, green, blue, alpha; rows from the top
};

// The 5-bit ink amount (0..31) that, drawn at full strength on white paper,
// comes closest to leaving `ink` taken from a channel.
uint8_t QuantiseInk(int ink);

// Run codes for colour indices 0..63: colour runs of up to four pixels in one
// byte; transparent runs of 2..4 pixels in one byte, of 1 or up to 256 in two.
std::vector<uint8_t> EncodeRunsCompact(std::span<const uint8_t> indices);

// Fills `picture`; on failure (size or code limits) returns false with the
// rest of a sentence about the picture in `error` ("is 700 x 400 pixels; ...").
bool EncodeInkPicture(const RgbaImage& image, PictureSpec& picture, std::string& error);

}  // namespace washi::scene
