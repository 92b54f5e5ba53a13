// PNG files in and out through png_codec.cpp, where there is no libpng.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "files/file_access.h"
#include "files/file_error.h"
#include "files/utf8_path.h"
#include "png/png_codec.h"
#include "png/png_file.h"

namespace washi::png {

// owned holds the file's bytes when the reader read them itself. bytes points either into owned or
// at the caller's memory. header keeps what the constructor read, so Width and Height need no
// second parse.
struct Reader::State {
  std::vector<uint8_t> owned;
  std::span<const uint8_t> bytes;
  PngHeader header;
};

Reader::Reader(const std::string& path) : path_(path), state_(std::make_unique<State>()) {
  state_->owned = files::ReadWholeFile(path);
  // bytes is set only after owned is filled, since it views owned's storage.
  state_->bytes = state_->owned;
  const std::string wrong = ReadPngHeader(state_->bytes, state_->header);
  if (!wrong.empty())
    throw FileError(FileAction::Read, path, "is not a PNG file washi can read (" + wrong + ")");
}

Reader::Reader(std::span<const uint8_t> bytes, const std::string& name)
    : path_(name), state_(std::make_unique<State>()) {
  // No copy is made here, so the caller's buffer must stay alive until Read has run.
  state_->bytes = bytes;
  const std::string wrong = ReadPngHeader(state_->bytes, state_->header);
  if (!wrong.empty())
    throw FileError(FileAction::Read, name, "is not a PNG file washi can read (" + wrong + ")");
}

Reader::~Reader() = default;

uint32_t Reader::Width() const {
  return state_->header.width;
}

uint32_t Reader::Height() const {
  return state_->header.height;
}

Image Reader::Read(PixelFormat format) {
  Image image;
  // DecodePng parses the header again and walks every chunk; the constructor checked only the
  // signature and the header.
  const std::string wrong = DecodePng(state_->bytes, format, image);
  if (!wrong.empty()) throw FileError(FileAction::Read, path_, "cannot be decoded (" + wrong + ")");
  return image;
}

void WritePng(const std::string& path, const Image& image) {
  const size_t bytesPerPixel = image.format == PixelFormat::Rgb ? 3 : 4;
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * bytesPerPixel) {
    throw FileError(FileAction::Write, path, "the picture's pixels do not fill its size");
  }
  // The whole file is built in memory first and then written in one call.
  const std::vector<uint8_t> bytes = EncodePng(image);
  files::WriteWholeFile(path, bytes);
}

}  // namespace washi::png
