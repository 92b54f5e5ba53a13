#pragma once

// Picture files as a scene names them: PNG, JPEG, WebP and SVG, read from
// bytes in memory into RGBA pixels for the ink encoder. The format is told
// from the bytes, not the file's name. Every reader learns the picture's size
// first and refuses one larger than the page before decoding it.
//
// On failure each returns false with the rest of a sentence about the file in
// `error` ("is 700 x 400 pixels; ...", "is not a JPEG file washi can read
// (...)").

#include <cstdint>
#include <span>
#include <string>

#include "tools/compiler/picture_encoder.h"

namespace washi::scene {

// Any of the four formats.
bool DecodePicture(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error);

bool DecodePng(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error);
bool DecodeJpeg(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error);
bool DecodeWebp(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error);
// Drawn with librsvg at the size the drawing declares (its width and height,
// or else its viewBox), 96 pixels to the inch. It may name no other file.
bool DecodeSvg(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error);

// Reads a picture file whole and decodes it.
bool ReadPictureFile(const std::string& path, RgbaImage& image, std::string& error);

// The sentence for a picture larger than the page, or "" when it fits.
std::string PictureSizeProblem(uint64_t width, uint64_t height);

}  // namespace washi::scene
