#pragma once

// PNG files in and out, for the tools, the artwork preview and the tests:
// the one place that talks to libpng. Pixels are 8 bits a channel, rows top
// first, whatever form the file stores them in.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace washi::png {

enum class PixelFormat { Rgb, Rgba };

struct Image {
  uint32_t width = 0, height = 0;
  PixelFormat format = PixelFormat::Rgb;
  std::vector<uint8_t> pixels;  // width * height pixels of 3 or 4 bytes
};

// A PNG file whose header has been read, so that its size can be checked
// before the pixels are decoded.
class Reader {
 public:
  // Throws FileError when the file cannot be opened or is not a PNG file
  // ("is not a PNG file libpng can read (...)").
  explicit Reader(const std::string& path);
  // Reads PNG bytes held in memory, which must outlive the reader; `name`
  // stands for the file in messages.
  Reader(std::span<const uint8_t> bytes, const std::string& name);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  uint32_t Width() const;
  uint32_t Height() const;
  // The pixels in `format`: grey is spread over red, green and blue, and an
  // alpha channel that `format` lacks is laid over black. Throws FileError
  // ("cannot be decoded (...)"). Call it once.
  Image Read(PixelFormat format);

 private:
  struct State;
  std::string path_;
  std::unique_ptr<State> state_;
};

// Reads a whole PNG file of at most `largest` pixels each way. Throws
// FileError.
Image ReadPng(const std::string& path, PixelFormat format, uint32_t largest = 16384);

// Writes `image` as an 8-bit RGB or RGBA PNG file. Throws FileError; no
// half-written file is left at `path`.
void WritePng(const std::string& path, const Image& image);

}  // namespace washi::png
