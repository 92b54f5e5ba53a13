/*
 * Decodes a still WebP picture from bytes in memory into an RGBA image. The header is read first,
 * so animations and sizes that PictureSizeProblem objects to are refused, and only then are the
 * pixels decoded straight into the image's buffer.
 */
#include <webp/decode.h>

#include "tools/compiler/picture_files.h"

namespace washi::scene {

bool DecodeWebp(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error) {
  WebPBitstreamFeatures features{};
  // WebPGetFeatures reads only the header, so width, height and the animation flag are known
  // before any pixel memory is allocated.
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
    error = "is not a WebP file washi can read (its header is damaged)";
    return false;
  }
  if (features.has_animation) {
    error = "is an animated WebP picture; a scene shows still pictures (save one frame of it)";
    return false;
  }
  error = PictureSizeProblem(static_cast<uint64_t>(features.width), static_cast<uint64_t>(features.height));
  if (!error.empty()) return false;
  image.Width = features.width;
  image.Height = features.height;
  image.Pixels.resize(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 4);
  if (WebPDecodeRGBAInto(bytes.data(), bytes.size(), image.Pixels.data(), image.Pixels.size(),
                         image.Width * 4) == nullptr) {
    error = "is not a WebP file washi can read (its picture data is damaged)";
    return false;
  }
  return true;
}

}  // namespace washi::scene
