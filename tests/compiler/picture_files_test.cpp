// Picture files of every kind a scene may use, read from memory: each format
// comes back at its size with its colours, and a damaged or foreign file is
// named for what is wrong with it.

#include "tools/compiler/picture_files.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/compiler/media_fixtures.h"

namespace washi::scene {
namespace {

using fixtures::JpegBytes;
using fixtures::PngBytes;
using fixtures::SvgBytes;
using fixtures::WebpBytes;

// One picture to decode: make builds its bytes fresh for each run, and width and height are the
// size the decoder must report.
struct ReadCase {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
  int width;
  int height;
  int tolerance;  // lossy formats drift a little from pure red and blue
};

class PictureReadTest : public ::testing::TestWithParam<ReadCase> {};

// Samples one pixel on each side of the middle row, one column in from each edge: for 16 × 8 these
// are (1, 4) and (14, 4). The middle row is never the translucent bottom row here, so the left
// alpha must be exactly 255 even for lossy formats.
TEST_P(PictureReadTest, ComesBackAtItsSizeWithItsColours) {
  const ReadCase& c = GetParam();
  RgbaImage image;
  std::string error;
  ASSERT_TRUE(DecodePicture(c.make(), image, error)) << error;
  ASSERT_EQ(image.Width, c.width);
  ASSERT_EQ(image.Height, c.height);
  ASSERT_EQ(image.Pixels.size(), static_cast<size_t>(c.width * c.height * 4));
  const auto pixel = [&](int x, int y) { return &image.Pixels[static_cast<size_t>((y * c.width + x) * 4)]; };
  const uint8_t* left = pixel(1, c.height / 2);
  const uint8_t* right = pixel(c.width - 2, c.height / 2);
  EXPECT_NEAR(left[0], 255, c.tolerance);
  EXPECT_NEAR(left[2], 0, c.tolerance);
  EXPECT_EQ(left[3], 255);
  EXPECT_NEAR(right[0], 0, c.tolerance);
  EXPECT_NEAR(right[2], 255, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PictureReadTest,
    ::testing::Values(ReadCase{"Png", [] { return PngBytes(16, 8); }, 16, 8, 0},
                      ReadCase{"PngTranslucent", [] { return PngBytes(16, 8, true); }, 16, 8, 0},
                      ReadCase{"Jpeg", [] { return JpegBytes(32, 16); }, 32, 16, 24},
                      ReadCase{"WebpLossless", [] { return WebpBytes(16, 8); }, 16, 8, 0},
                      ReadCase{"WebpLossy", [] { return WebpBytes(32, 16, false); }, 32, 16, 40},
                      // The whole drawing is red: its right half too.
                      ReadCase{"SvgWidthAndHeight", [] { return SvgBytes("24", "12"); }, 24, 12, 255},
                      ReadCase{"SvgViewBoxOnly", [] { return SvgBytes("", "", "0 0 40 20"); }, 40, 20, 255},
                      ReadCase{"SvgFractionalSizeRoundsUp", [] { return SvgBytes("10.5", "3.2"); }, 11, 4,
                               255}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PictureReadTest, AGreyJpegIsSpreadOverRedGreenAndBlue) {
  RgbaImage image;
  std::string error;
  ASSERT_TRUE(DecodePicture(JpegBytes(16, 8, true), image, error)) << error;
  // Index (4 × 16 + 1) × 4 is pixel (1, 4) of the 16-wide picture, inside the left half that the
  // grey fixture sets to 255.
  const uint8_t* pixel = &image.Pixels[(4 * 16 + 1) * 4];
  EXPECT_NEAR(pixel[0], 255, 16);
  EXPECT_EQ(pixel[0], pixel[1]);
  EXPECT_EQ(pixel[1], pixel[2]);
}

TEST(PictureReadTest, AnSvgDrawingIsRedAndOpaqueWhereItPaints) {
  RgbaImage image;
  std::string error;
  ASSERT_TRUE(DecodePicture(SvgBytes("8", "8"), image, error)) << error;
  // Walks every pixel, checking red, green and alpha; blue is left unchecked.
  for (size_t at = 0; at < image.Pixels.size(); at += 4) {
    ASSERT_EQ(image.Pixels[at], 255);
    ASSERT_EQ(image.Pixels[at + 1], 0);
    ASSERT_EQ(image.Pixels[at + 3], 255);
  }
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
  // Keeps at most keep bytes; when keep is past the end, the bytes come back whole.
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

// Turns text into its raw bytes with no terminator, for files that are not pictures.
std::vector<uint8_t> Text(const std::string& text) {
  return {text.begin(), text.end()};
}

// The page is 640 x 352; a picture one pixel past either edge is refused.
constexpr int kWide = 641;
constexpr int kTall = 353;

// message only has to appear somewhere in the error, so each case names the part of the wording it
// cares about.
struct DamageCase {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
  const char* message;
};

class PictureDamageTest : public ::testing::TestWithParam<DamageCase> {};

// The decode must fail, and the error must contain the case's message.
TEST_P(PictureDamageTest, IsRefusedWithWhatIsWrong) {
  const DamageCase& c = GetParam();
  RgbaImage image;
  std::string error;
  EXPECT_FALSE(DecodePicture(c.make(), image, error));
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureDamageTest,
    ::testing::Values(
        DamageCase{"Empty", [] { return std::vector<uint8_t>{}; }, "is not a picture washi reads (PNG, JPEG"},
        DamageCase{"PngCutShort", [] { return Cut(PngBytes(16, 8), 60); }, "PNG"},
        DamageCase{"PngTooWide", [] { return PngBytes(kWide, 2); },
                   "is 641 x 2 pixels; the page holds at most 640 x 352"},
        DamageCase{"JpegCutInTheHeader", [] { return Cut(JpegBytes(16, 8), 20); },
                   "is not a JPEG file washi can read"},
        DamageCase{"JpegTooTall", [] { return JpegBytes(2, kTall); }, "is 2 x 353 pixels"},
        DamageCase{"WebpDamagedHeader",
                   [] {
                     std::vector<uint8_t> bytes = WebpBytes(16, 8);
                     // Leaves the first 12 bytes, the RIFF container header, in place and zeroes
                     // bytes 12 to 29, stopping early if the file is shorter.
                     for (size_t at = 12; at < 30 && at < bytes.size(); ++at) bytes[at] = 0;
                     return bytes;
                   },
                   "is not a WebP file washi can read"},
        DamageCase{"WebpTooWide", [] { return WebpBytes(kWide, 1); }, "is 641 x 1 pixels"},
        DamageCase{"SvgNoSize", [] { return SvgBytes("", ""); }, "declares no size"},
        DamageCase{"SvgTooLarge", [] { return SvgBytes("2000", "10"); }, "is 2000 x 10 pixels"},
        DamageCase{"SvgNotXml", [] { return Text("<svg width='4' height='4'><rect"); },
                   "is not an SVG drawing"},
        DamageCase{"Gif", [] { return Text("GIF89a\x01\x00\x01\x00"); },
                   "is a GIF picture, not a picture washi reads"},
        DamageCase{"PlainText", [] { return Text("hello\n"); }, "is a text file, not a picture"},
        DamageCase{"Wave", [] { return fixtures::SoundBytes(fixtures::Sound::Wave16, 1, 8000, 10); },
                   "is a WAVE sound file, not a picture"}),
    [](const auto& param) { return std::string(param.param.name); });

// A drawing may load nothing from the disk, and a reference to anything
// outside it is refused by name rather than drawn as nothing.
TEST(PictureReadTest, AnSvgDrawingThatRefersToAnotherFileIsRefusedNamingIt) {
  struct Case {
    const char* name;
    std::string body;
    const char* reference;  // "" when the drawing is fine
  };
  // Six bodies reach outside the drawing through different syntax: xlink:href, plain href, use, a
  // CSS url and two forms of @import. Four must still decode: ids within the drawing, a data URL,
  // and a reference that appears only inside a comment.
  const Case cases[] = {
      {"XlinkImage", "<image width='4' height='4' xlink:href='file:///etc/passwd'/>", "file:///etc/passwd"},
      {"PlainHrefImage", "<image width='4' height='4' href=\"photo.png\"/>", "photo.png"},
      {"UseOfAnotherDrawing", "<use href='parts.svg#leaf'/>", "parts.svg#leaf"},
      {"CssUrl", "<rect width='4' height='4' style='fill:url(paper.svg#p)'/>", "paper.svg#p"},
      {"CssImport", "<style>@import url(theme.css);</style>", "theme.css"},
      {"CssImportQuoted", "<style>@import 'theme.css';</style>", "theme.css"},
      {"InsideTheDrawing", "<defs><rect id='r' width='4' height='4'/></defs><use href='#r'/>", ""},
      {"GradientById", "<rect width='4' height='4' fill='url(#g)'/>", ""},
      {"DataUrl", "<image width='1' height='1' href='data:image/png;base64,AAAA'/>", ""},
      {"OnlyInAComment", "<!-- <image href='old.png'/> --><rect width='4' height='4'/>", ""},
  };
  // Each body is wrapped in a 4 × 4 svg root that declares both the SVG and xlink namespaces, so
  // only the reference decides the result.
  for (const Case& c : cases) {
    const std::string text =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='4' "
        "height='4'>" +
        c.body + "</svg>";
    RgbaImage image;
    std::string error;
    const bool read = DecodePicture(Text(text), image, error);
    // An empty reference marks a case that must decode; any other must fail with an error naming
    // that reference.
    if (*c.reference == '\0') {
      EXPECT_TRUE(read) << c.name << ": " << error;
    } else {
      EXPECT_FALSE(read) << c.name;
      // Expects the wording "refers to <reference> outside the drawing", with the reference
      // exactly as written in the body.
      EXPECT_NE(error.find(std::string("refers to ") + c.reference + " outside the drawing"),
                std::string::npos)
          << c.name << ": " << error;
    }
  }
}

}  // namespace
}  // namespace washi::scene
