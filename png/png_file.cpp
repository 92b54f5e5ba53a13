/*
 * Implements Reader and WritePng on libpng's simplified API. A Reader reads only the header in its
 * constructor, into a png_image held in State, so Width and Height need no decoding. Read then
 * sets the wanted format and finishes the decode into a buffer sized for it, and the destructor
 * releases the png_image. WritePng checks that the pixels fill the stated size before handing them
 * to libpng. Each failure becomes a FileError that names the path.
 */
#include "png/png_file.h"

#include <png.h>

#include "files/file_error.h"

namespace washi::png {

namespace {

uint32_t LibpngFormat(PixelFormat format) {
  return format == PixelFormat::Rgb ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
}

size_t BytesPerPixel(PixelFormat format) {
  return format == PixelFormat::Rgb ? 3 : 4;
}

}  // namespace

struct Reader::State {
  png_image image{};
};

Reader::Reader(const std::string& path) : path_(path), state_(std::make_unique<State>()) {
  state_->image.version = PNG_IMAGE_VERSION;
  // The version field must be set before a begin-read call. A constructor that throws runs no
  // destructor, so the png_image is freed here, once its message has been copied out.
  if (!png_image_begin_read_from_file(&state_->image, path.c_str())) {
    const std::string message = state_->image.message;
    png_image_free(&state_->image);
    throw FileError(FileAction::Read, path, "is not a PNG file libpng can read (" + message + ")");
  }
}

Reader::Reader(std::span<const uint8_t> bytes, const std::string& name)
    : path_(name), state_(std::make_unique<State>()) {
  state_->image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&state_->image, bytes.data(), bytes.size())) {
    const std::string message = state_->image.message;
    png_image_free(&state_->image);
    throw FileError(FileAction::Read, name, "is not a PNG file libpng can read (" + message + ")");
  }
}

Reader::~Reader() {
  png_image_free(&state_->image);
}

uint32_t Reader::Width() const {
  return state_->image.width;
}

uint32_t Reader::Height() const {
  return state_->image.height;
}

Image Reader::Read(PixelFormat format) {
  png_image& image = state_->image;
  // The format is set before PNG_IMAGE_SIZE, since the buffer size depends on the channel count.
  image.format = LibpngFormat(format);
  Image read;
  read.width = image.width;
  read.height = image.height;
  read.format = format;
  read.pixels.assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 asks libpng for rows packed one after another, top row first.
  if (!png_image_finish_read(&image, nullptr, read.pixels.data(), 0, nullptr)) {
    throw FileError(FileAction::Read, path_, std::string("cannot be decoded (") + image.message + ")");
  }
  return read;
}

void WritePng(const std::string& path, const Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = LibpngFormat(image.format);
  // This is checked before libpng gets the buffer, because libpng reads width * height pixels from
  // it.
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * BytesPerPixel(image.format)) {
    throw FileError(FileAction::Write, path, "the picture's pixels do not fill its size");
  }
  // libpng removes a file it could not finish.
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    throw FileError(FileAction::Write, path, png.message);
  }
}

}  // namespace washi::png
