#include "tools/render/frame_images.h"

#include <png.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "files/file_access.h"
#include "files/file_error.h"
#include "renderer/renderer.h"
#include "tools/render/events_file.h"

namespace washi::render {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenFile(const std::string& path, const char* mode, FileAction action) {
  File file(std::fopen(path.c_str(), mode));
  if (!file) throw FileError(action, path, std::strerror(errno));
  return file;
}

void CloseWritten(File file, const std::string& path) {
  const bool failed = std::ferror(file.get()) != 0;
  if (std::fclose(file.release()) != 0 || failed) {
    throw FileError(FileAction::Write, path, std::strerror(errno));
  }
}

// libpng reports errors through a callback that must not return; it jumps
// back to the setjmp of the call in progress, with the text kept here.
struct PngErrorText {
  std::string text;
};

void PngError(png_structp png, png_const_charp message) {
  static_cast<PngErrorText*>(png_get_error_ptr(png))->text = message;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

std::vector<uint8_t> FrameAsRgb(const uint8_t* blueGreenRed) {
  std::vector<uint8_t> rgb(static_cast<size_t>(PageWidth) * PageHeight * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = blueGreenRed[i + 2];
    rgb[i + 1] = blueGreenRed[i + 1];
    rgb[i + 2] = blueGreenRed[i];
  }
  return rgb;
}

void WritePpm(const std::string& path, const std::vector<uint8_t>& rgb) {
  File file = OpenFile(path, "wb", FileAction::Write);
  std::fprintf(file.get(), "P6\n%d %d\n255\n", PageWidth, PageHeight);
  std::fwrite(rgb.data(), 1, rgb.size(), file.get());
  CloseWritten(std::move(file), path);
}

// Reads a P5 header's next number, skipping white space and comments.
bool ReadPgmNumber(const std::vector<uint8_t>& bytes, size_t& at, uint32_t& value) {
  for (;;) {
    while (at < bytes.size() && std::isspace(bytes[at])) ++at;
    if (at < bytes.size() && bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
      continue;
    }
    break;
  }
  if (at >= bytes.size() || !std::isdigit(bytes[at])) return false;
  value = 0;
  while (at < bytes.size() && std::isdigit(bytes[at])) {
    value = value * 10 + static_cast<uint32_t>(bytes[at] - '0');
    if (value > 100000) return false;
    ++at;
  }
  return true;
}

// The paper's faults are the file's: the reason says what is wrong with it.
FileError BadPaper(const std::string& path, const std::string& reason) {
  return FileError(FileAction::Read, path, reason);
}

std::vector<uint8_t> ReadPgmPaper(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string expected = "; it must be a 640 x 352 binary PGM (P5, maxval 255)";
  size_t at = 2;
  uint32_t width = 0, height = 0, maxval = 0;
  if (!ReadPgmNumber(bytes, at, width) || !ReadPgmNumber(bytes, at, height) ||
      !ReadPgmNumber(bytes, at, maxval) || at >= bytes.size() || !std::isspace(bytes[at])) {
    throw BadPaper(path, "damaged PGM header" + expected);
  }
  ++at;  // the one white-space byte before the pixels
  if (width != PageWidth || height != PageHeight || maxval != 255) {
    throw BadPaper(path, "it is " + std::to_string(width) + " x " + std::to_string(height) + " with maxval " +
                             std::to_string(maxval) + expected);
  }
  const size_t pixels = static_cast<size_t>(PageWidth) * PageHeight;
  if (bytes.size() - at < pixels) {
    throw BadPaper(path, "it ends after " + std::to_string(bytes.size() - at) + " of " +
                             std::to_string(pixels) + " pixels");
  }
  return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + pixels));
}

}  // namespace

void WritePng(const std::string& path, const RgbImage& image) {
  File file = OpenFile(path, "wb", FileAction::Write);
  PngErrorText error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw FileError(FileAction::Write, path, "out of memory");
  }
  std::vector<png_bytep> rows(image.height);
  for (uint32_t y = 0; y < image.height; ++y) {
    rows[y] = const_cast<png_bytep>(image.rgb.data() + static_cast<size_t>(y) * image.width * 3);
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw FileError(FileAction::Write, path, error.text);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  CloseWritten(std::move(file), path);
}

RgbImage ReadPng(const std::string& path) {
  File file = OpenFile(path, "rb", FileAction::Read);
  PngErrorText error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw FileError(FileAction::Read, path, "out of memory");
  }
  RgbImage image;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw FileError(FileAction::Read, path, "not a PNG libpng can read: " + error.text);
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // Whatever the stored form, deliver 8-bit RGB without alpha.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  image.width = png_get_image_width(png, info);
  image.height = png_get_image_height(png, info);
  if (image.width > 16384 || image.height > 16384 || png_get_rowbytes(png, info) != image.width * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw FileError(FileAction::Read, path, "unexpected PNG size or layout");
  }
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  rows.resize(image.height);
  for (uint32_t y = 0; y < image.height; ++y)
    rows[y] = image.rgb.data() + static_cast<size_t>(y) * image.width * 3;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

void WriteFrame(const std::string& path, const uint8_t* blueGreenRed) {
  std::vector<uint8_t> rgb = FrameAsRgb(blueGreenRed);
  if (IsPngName(path)) {
    WritePng(path, RgbImage{PageWidth, PageHeight, std::move(rgb)});
  } else {
    WritePpm(path, rgb);
  }
}

std::vector<uint8_t> ReadPaper(const std::string& path) {
  const std::vector<uint8_t> bytes = files::ReadWholeFile(path);
  if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '5') return ReadPgmPaper(path, bytes);
  static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), pngSignature, 8) != 0) {
    throw BadPaper(path, "it is neither a binary PGM (P5) nor a PNG");
  }
  const RgbImage image = ReadPng(path);
  if (image.width != PageWidth || image.height != PageHeight) {
    throw BadPaper(path, "it is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                             ", not 640 x 352");
  }
  std::vector<uint8_t> grey(static_cast<size_t>(PageWidth) * PageHeight);
  for (size_t i = 0; i < grey.size(); ++i) {
    const uint8_t* pixel = &image.rgb[3 * i];
    if (pixel[0] != pixel[1] || pixel[1] != pixel[2]) {
      throw BadPaper(path, "it is not grey: pixel " + std::to_string(i % PageWidth) + "," +
                               std::to_string(i / PageWidth) + " has colour");
    }
    grey[i] = pixel[0];
  }
  return grey;
}

}  // namespace washi::render
