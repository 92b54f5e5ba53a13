// Which reader a picture's bytes go to, and the one size rule they all
// apply before decoding.

#include "tools/compiler/file_kinds.h"
#include "tools/compiler/picture_files.h"

namespace washi::scene {

std::string PictureSizeProblem(uint64_t width, uint64_t height) {
  if (width <= static_cast<uint64_t>(PictureWidthLimit) &&
      height <= static_cast<uint64_t>(PictureHeightLimit))
    return "";
  return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; the page holds at most " +
         std::to_string(PictureWidthLimit) + " x " + std::to_string(PictureHeightLimit);
}

bool DecodePicture(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error) {
  const FileKind kind = SniffFileKind(bytes);
  switch (kind) {
    case FileKind::Png:
      return DecodePng(bytes, image, error);
    case FileKind::Jpeg:
      return DecodeJpeg(bytes, image, error);
    case FileKind::Webp:
      return DecodeWebp(bytes, image, error);
    case FileKind::Svg:
    case FileKind::Gzip:  // librsvg reads compressed drawings (.svgz) itself
      return DecodeSvg(bytes, image, error);
    default:
      break;
  }
  const std::string name = FileKindName(kind);
  error = (name.empty() ? "is not a picture" : "is " + name + ", not a picture") +
          " washi reads (PNG, JPEG, WebP or SVG)";
  return false;
}

}  // namespace washi::scene
