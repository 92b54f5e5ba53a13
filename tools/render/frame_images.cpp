/*
 * Converts frames from the renderer's blue-green-red layout into image files, and loads the grey
 * paper picture. WriteFrame reorders the bytes to RGB and hands them to png::WritePng or to a
 * binary PPM writer, chosen by the file's ending. ReadPaper reads the whole file, recognises P5
 * PGM or PNG by its first bytes, and returns one grey byte per pixel. Every defect becomes a
 * FileError naming the file.
 */
#include "tools/render/frame_images.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "files/file_access.h"
#include "files/file_error.h"
#include "png/png_file.h"
#include "renderer/renderer.h"
#include "tools/render/events_file.h"

namespace washi::render {

namespace {

// The deleter lets a unique_ptr close the file on every exit, including a throw between opening
// the file and CloseWritten.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenFile(const std::string& path, const char* mode, FileAction action) {
  File file(files::OpenCFile(path, mode));
  if (!file) throw FileError(action, path, std::strerror(errno));
  return file;
}

// WritePpm does not check its fwrite, so the stream's error flag is read before closing. release
// hands ownership to fclose, so the deleter does not close the file a second time.
void CloseWritten(File file, const std::string& path) {
  const bool failed = std::ferror(file.get()) != 0;
  if (std::fclose(file.release()) != 0 || failed) {
    throw FileError(FileAction::Write, path, std::strerror(errno));
  }
}

// Swaps the first and third byte of each 3-byte pixel; a 640 x 352 frame gives 675840 bytes.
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
  // Starts after the two magic bytes "P5", which ReadPaper has already checked.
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
  // The earlier white-space check keeps at within bytes, so this subtraction cannot wrap; any
  // bytes after the last pixel are ignored.
  if (bytes.size() - at < pixels) {
    throw BadPaper(path, "it ends after " + std::to_string(bytes.size() - at) + " of " +
                             std::to_string(pixels) + " pixels");
  }
  return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + pixels));
}

}  // namespace

void WriteFrame(const std::string& path, const uint8_t* blueGreenRed) {
  std::vector<uint8_t> rgb = FrameAsRgb(blueGreenRed);
  if (IsPngName(path)) {
    png::WritePng(path, png::Image{PageWidth, PageHeight, png::PixelFormat::Rgb, std::move(rgb)});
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
  // The PNG is requested as RGB and accepted only when each pixel's three channels are equal.
  const png::Image image = png::ReadPng(path, png::PixelFormat::Rgb);
  if (image.width != PageWidth || image.height != PageHeight) {
    throw BadPaper(path, "it is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                             ", not 640 x 352");
  }
  std::vector<uint8_t> grey(static_cast<size_t>(PageWidth) * PageHeight);
  for (size_t i = 0; i < grey.size(); ++i) {
    const uint8_t* pixel = &image.pixels[3 * i];
    if (pixel[0] != pixel[1] || pixel[1] != pixel[2]) {
      // Pixel index i maps to column i % 640 and row i / 640, so i = 1281 is reported as 1,2.
      throw BadPaper(path, "it is not grey: pixel " + std::to_string(i % PageWidth) + "," +
                               std::to_string(i / PageWidth) + " has colour");
    }
    grey[i] = pixel[0];
  }
  return grey;
}

}  // namespace washi::render
