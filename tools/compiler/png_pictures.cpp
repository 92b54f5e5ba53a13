#include <utility>

#include "files/file_error.h"
#include "png/png_file.h"
#include "tools/compiler/picture_files.h"

namespace washi::scene {

bool DecodePng(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error) {
  try {
    png::Reader reader(bytes, "the picture");
    error = PictureSizeProblem(reader.Width(), reader.Height());
    if (!error.empty()) return false;
    png::Image read = reader.Read(png::PixelFormat::Rgba);
    image.Width = static_cast<int>(read.width);
    image.Height = static_cast<int>(read.height);
    image.Pixels = std::move(read.pixels);
    return true;
  } catch (const FileError& failure) {
    // A file that starts as a PNG file but breaks off or is damaged further on.
    const std::string reason = failure.Reason();
    error = reason.starts_with("cannot be decoded") ? "is a PNG file that " + reason : reason;
    return false;
  }
}

}  // namespace washi::scene
