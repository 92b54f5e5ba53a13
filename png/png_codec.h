#pragma once

// PNG bytes in and out without libpng, on zlib alone, for builds that have
// no libpng (Windows). What it writes is byte for byte what libpng's
// simplified writer makes of the same image with the same zlib, so frames
// written on either build can be compared as files.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "png/png_file.h"

namespace washi::png {

// The file's bytes for `image`: IHDR, sRGB, IDAT chunks of 8192 bytes, IEND;
// each row filtered as libpng chooses (the filter with the smallest sum of
// absolute differences) and deflated with its settings.
std::vector<uint8_t> EncodePng(const Image& image);

// A PNG file's header, read from its first chunk.
struct PngHeader {
  uint32_t width = 0, height = 0;
  uint8_t bitDepth = 0, colourType = 0, interlace = 0;
};

// Reads the signature and the header. Returns an empty text on success,
// else what is wrong.
std::string ReadPngHeader(std::span<const uint8_t> bytes, PngHeader& header);

// Decodes every kind of PNG image (grey, grey with alpha, palette, RGB,
// RGBA; 1 to 16 bits; interlaced or not) into 8-bit `format`: grey is spread
// over red, green and blue, 16-bit samples are scaled, and an alpha channel
// that `format` lacks is laid over black. Returns an empty text on success,
// else what is wrong with the data.
std::string DecodePng(std::span<const uint8_t> bytes, PixelFormat format, Image& image);

}  // namespace washi::png
