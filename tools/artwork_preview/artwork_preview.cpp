// Writes the form's generated pictures and cursor as PNG files, so that
// whoever changes the artwork can look at it:
//   washi_artwork_preview OUT_DIR

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "files/file_error.h"
#include "png/png_file.h"
#include "player/artwork.h"

namespace {

// Writes 8-bit RGBA rows; false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, std::vector<uint8_t> rgba) {
  // A FileError from the PNG writer is reported on stderr and turned into false, so main can add
  // its own summary and exit with 1.
  try {
    washi::png::WritePng(path, washi::png::Image{static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                 washi::png::PixelFormat::Rgba, std::move(rgba)});
    return true;
  } catch (const washi::FileError& error) {
    std::fprintf(stderr, "washi_artwork_preview: %s\n", error.what());
    return false;
  }
}

bool WriteBitmap(const std::string& path, const washi::IndexedBitmap& bitmap) {
  std::vector<uint8_t> rgba;
  for (int32_t y = 0; y < bitmap.Height; ++y)
    for (int32_t x = 0; x < bitmap.Width; ++x) {
      // The shifts take bits 16–23 as red, 8–15 as green and 0–7 as blue, with alpha always 255:
      // for example, 0x336699 becomes the bytes 0x33, 0x66, 0x99, 255.
      const auto colour = static_cast<uint32_t>(bitmap.Colour(x, y));
      rgba.insert(rgba.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                               static_cast<uint8_t>(colour), 255});
    }
  return WritePng(path, bitmap.Width, bitmap.Height, rgba);
}

bool WriteCursor(const std::string& path, const washi::CursorImage& cursor) {
  std::vector<uint8_t> rgba;
  for (uint8_t pixel : cursor.Pixels) {
    // A White pixel becomes white and any other pixel black; only Clear gets alpha 0, so a Clear
    // pixel is written as 0, 0, 0, 0.
    const uint8_t level = pixel == washi::CursorImage::White ? 255 : 0;
    rgba.insert(rgba.end(),
                {level, level, level, pixel == washi::CursorImage::Clear ? uint8_t{0} : uint8_t{255}});
  }
  // The image is written as Size by Size, so Pixels is read as Size*Size entries in row order.
  return WritePng(path, washi::CursorImage::Size, washi::CursorImage::Size, rgba);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: washi_artwork_preview OUT_DIR\n");
    return 2;
  }
  // Each file name is appended after a "/" that is added to the folder argument.
  const std::string dir = std::string(argv[1]) + "/";
  const washi::FormArtwork art;
  // The && chain stops at the first failed write, so no later file is attempted after a failure.
  const bool ok =
      WriteBitmap(dir + "Image1.png", art.Image1) && WriteBitmap(dir + "Image2.png", art.Image2) &&
      WriteBitmap(dir + "Image3.png", art.Image3) && WriteBitmap(dir + "imgChildMap.png", art.imgChildMap) &&
      WriteCursor(dir + "USERCUR.png", art.USERCUR);
  if (!ok) {
    std::fprintf(stderr, "washi_artwork_preview: cannot write the pictures into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
