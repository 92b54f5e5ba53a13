// PNG files in and out: what comes back, and what is refused.

#include "png/png_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "tests/support/temp_directory.h"

namespace washi::png {
namespace {

// The fixture supplies dir, a temporary folder for the files written here.
class PngFileTest : public washi::testing::TempDirectory {
 protected:
  // A picture whose every byte differs from its neighbours'.
  static Image Pattern(uint32_t width, uint32_t height, PixelFormat format) {
    Image image{width, height, format, {}};
    image.pixels.resize(static_cast<size_t>(width) * height * (format == PixelFormat::Rgb ? 3 : 4));
    // Neighbouring bytes differ by 37 modulo 256, which is never 0. For example, bytes 0 and 1 are
    // 11 and 48.
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 37 + 11);
    return image;
  }
};

TEST_F(PngFileTest, WhatIsWrittenIsReadBackByteForByte) {
  for (const PixelFormat format : {PixelFormat::Rgb, PixelFormat::Rgba}) {
    // A 13-pixel width makes the rows an odd number of bytes, in both formats.
    const Image image = Pattern(13, 7, format);
    WritePng(dir + "p.png", image);
    const Image read = ReadPng(dir + "p.png", format);
    EXPECT_EQ(read.width, 13u);
    EXPECT_EQ(read.height, 7u);
    EXPECT_EQ(read.pixels, image.pixels);
  }
}

TEST_F(PngFileTest, OtherFormsComeAsAskedFor) {
  // RGBA read as RGB: opaque pixels keep their colour, clear ones lie on black.
  Image rgba{2, 1, PixelFormat::Rgba, {10, 20, 30, 255, 40, 50, 60, 0}};
  WritePng(dir + "a.png", rgba);
  EXPECT_EQ(ReadPng(dir + "a.png", PixelFormat::Rgb).pixels, (std::vector<uint8_t>{10, 20, 30, 0, 0, 0}));
  // RGB read as RGBA: opaque.
  WritePng(dir + "b.png", Image{1, 1, PixelFormat::Rgb, {1, 2, 3}});
  EXPECT_EQ(ReadPng(dir + "b.png", PixelFormat::Rgba).pixels, (std::vector<uint8_t>{1, 2, 3, 255}));
}

TEST_F(PngFileTest, TheReaderTellsTheSizeBeforeDecoding) {
  WritePng(dir + "p.png", Pattern(300, 2, PixelFormat::Rgb));
  // The Reader reports the width and height from the file before any pixels are decoded.
  Reader reader(dir + "p.png");
  EXPECT_EQ(reader.Width(), 300u);
  EXPECT_EQ(reader.Height(), 2u);
  // Reading 300 x 2 RGB gives 1800 bytes.
  EXPECT_EQ(reader.Read(PixelFormat::Rgb).pixels.size(), 300u * 2 * 3);
}

// Every case must throw a FileError naming the path, the action (read or write) and a reason that
// starts with the given text.
TEST_F(PngFileTest, FilesThatCannotBeUsedAreNamedWithTheReason) {
  std::ofstream(dir + "text.png") << "not a picture";
  WritePng(dir + "wide.png", Pattern(40, 1, PixelFormat::Rgb));
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string path;
    FileAction action;
    std::string reasonStart;
  };
  const Case cases[] = {
      {"missing", [&] { ReadPng(dir + "none.png", PixelFormat::Rgb); }, dir + "none.png", FileAction::Read,
       "is not a PNG file libpng can read ("},
      {"not a PNG", [&] { ReadPng(dir + "text.png", PixelFormat::Rgb); }, dir + "text.png", FileAction::Read,
       "is not a PNG file libpng can read ("},
      {"too large", [&] { ReadPng(dir + "wide.png", PixelFormat::Rgb, 39); }, dir + "wide.png",
       FileAction::Read, "is 40 x 1 pixels, more than the 39 each way a picture may have"},
      {"no folder", [&] { WritePng(dir + "gone/p.png", Pattern(1, 1, PixelFormat::Rgb)); },
       dir + "gone/p.png", FileAction::Write, ""},
      {"short pixels",
       [&] {
         WritePng(dir + "s.png", Image{2, 2, PixelFormat::Rgb, {1, 2, 3}});
       },
       dir + "s.png", FileAction::Write, "the picture's pixels do not fill its size"},
  };
  for (const Case& test : cases) {
    try {
      test.act();
      // Reached only when the action returned without throwing.
      ADD_FAILURE() << test.what << ": no error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.Path(), test.path) << test.what;
      EXPECT_EQ(error.Action(), test.action) << test.what;
      EXPECT_EQ(error.Reason().substr(0, test.reasonStart.size()), test.reasonStart) << test.what;
      EXPECT_FALSE(error.Reason().empty()) << test.what;
    }
  }
  // The refused short-pixel write must leave no file behind.
  EXPECT_FALSE(std::filesystem::exists(dir + "s.png"));
}

}  // namespace
}  // namespace washi::png
