// Pictures from PNG files to what the player draws: a picture drawn on white
// paper comes back close to the image it was made from.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "png/png_file.h"
#include "renderer/renderer.h"
#include "tools/compiler/picture_encoder.h"
#include "tools/compiler/picture_files.h"
#include "tools/compiler/scene_files.h"

namespace washi::scene {
namespace {

namespace fs = std::filesystem;

fs::path WritePng(const RgbaImage& image, const std::string& name) {
  const fs::path path =
      fs::temp_directory_path() / ("washi-picture-test-" + std::to_string(getpid()) + "-" + name + ".png");
  png::WritePng(path.string(),
                png::Image{static_cast<uint32_t>(image.Width), static_cast<uint32_t>(image.Height),
                           png::PixelFormat::Rgba, image.Pixels});
  return path;
}

RgbaImage MakeImage(int width, int height, auto colourAt) {
  RgbaImage image;
  image.Width = width;
  image.Height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<uint8_t, 4> pixel = colourAt(x, y);
      image.Pixels.insert(image.Pixels.end(), pixel.begin(), pixel.end());
    }
  }
  return image;
}

// Draws a picture record with the player's own renderer on a white page and
// returns the page (blue, green, red).
std::vector<uint8_t> DrawOnWhite(const PictureSpec& picture) {
  auto memory = std::make_unique<SceneMemory>();
  const std::vector<uint8_t> record = PictureRecordBytes(picture);
  std::copy(record.begin(), record.end(), memory->BlockBuffer);
  auto renderer = std::make_unique<Renderer>(memory.get());
  std::vector<uint8_t> page(PageWidth * PageHeight * 3, 255);
  AttachFrameBuffer(*renderer, page.data(), +1);
  LoadPicture(*renderer, 0, 0);
  DrawPicture(*renderer, 0, 0, 0, 255);
  return page;
}

struct Comparison {
  int worst = 0;
  double mean = 0;
};

// How far the drawn page is from the image laid over white paper; `allowed`
// says how far each pixel may be, given the ink it needs.
Comparison Compare(const RgbaImage& image, const std::vector<uint8_t>& page, int (*allowed)(int ink)) {
  Comparison result;
  long total = 0;
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) {
      const uint8_t* source = &image.Pixels[(static_cast<size_t>(y) * image.Width + x) * 4];
      const uint8_t* drawn = &page[(static_cast<size_t>(y) * PageWidth + x) * 3];
      for (int channel = 0; channel < 3; ++channel) {
        const double ink = (255.0 - source[channel]) * source[3] / 255.0;
        const int expected = static_cast<int>(std::lround(255.0 - ink));
        const int difference = std::abs(drawn[2 - channel] - expected);
        total += difference;
        result.worst = std::max(result.worst, difference);
        if (allowed) {
          EXPECT_LE(difference, allowed(static_cast<int>(std::lround(ink))))
              << "pixel " << x << "," << y << " channel " << channel << " wanted " << expected;
        }
      }
    }
  }
  result.mean = static_cast<double>(total) / (image.Width * image.Height * 3);
  return result;
}

// The record keeps ink in 5-bit steps of 8, the player takes amount x 255 /
// 256 of it, and the opacity scales the ink once more before it is rounded:
// a pixel may land 4 levels off from the nearest step and 1 more from the
// roundings. Ink beyond the last step (248 taken as 247) cannot get darker
// than grey 8, so the darkest pixels may be 8 (+1) off.
int AllowedForFewColours(int ink) {
  return ink > 251 ? 9 : 5;
}

TEST(PictureTest, AFewColouredImageComesBackWithinTheInkSteps) {
  // Transparent ground, a red disc, a grey ramp, a half-transparent blue bar
  // and black lines: 29 colours, so no colour is merged.
  const RgbaImage image = MakeImage(96, 64, [](int x, int y) -> std::array<uint8_t, 4> {
    const int dx = x - 30;
    const int dy = y - 30;
    if (y == 5 || x == 90) return {0, 0, 0, 255};
    if (dx * dx + dy * dy < 400) return {220, 30, 40, 255};
    if (y >= 50 && y < 58)
      return {static_cast<uint8_t>(x / 4 * 10), static_cast<uint8_t>(x / 4 * 10),
              static_cast<uint8_t>(x / 4 * 10), 255};
    if (x >= 60 && x < 80) return {20, 60, 200, 128};
    return {255, 255, 255, 0};
  });
  const fs::path file = WritePng(image, "few");
  RgbaImage read;
  std::string error;
  ASSERT_TRUE(ReadPictureFile(file.string(), read, error)) << error;
  PictureSpec picture;
  ASSERT_TRUE(EncodeInkPicture(read, picture, error)) << error;
  EXPECT_EQ(picture.Width, 96);
  EXPECT_EQ(picture.Height, 64);
  Compare(image, DrawOnWhite(picture), AllowedForFewColours);
  fs::remove(file);
}

TEST(PictureTest, AManyColouredImageIsReducedToSixtyThreeInks) {
  // A smooth wash over two hues: far more than 63 colours.
  const RgbaImage image = MakeImage(200, 120, [](int x, int y) -> std::array<uint8_t, 4> {
    return {static_cast<uint8_t>(255 - x), static_cast<uint8_t>(255 - y * 2),
            static_cast<uint8_t>(200 - x / 2 + y / 3), 255};
  });
  PictureSpec picture;
  std::string error;
  ASSERT_TRUE(EncodeInkPicture(image, picture, error)) << error;
  int colours = 0;
  for (int i = 1; i < 64; ++i) colours += picture.Palette[i] != 0;
  EXPECT_LE(colours, 63);
  EXPECT_GE(colours, 32);
  // 63 inks spread over a wash that changes in two directions lie about 20
  // levels apart; each pixel takes the nearest one (no dithering, which would
  // break the runs), so on average it stays within a few levels and never
  // strays as far as the next ink but one.
  const Comparison comparison = Compare(image, DrawOnWhite(picture), nullptr);
  EXPECT_LT(comparison.mean, 8.0) << "worst " << comparison.worst;
  EXPECT_LT(comparison.worst, 40);
}

TEST(PictureTest, RunCodesDecodeBackThroughThePlayer) {
  // One row of colour indices with runs of every length that needs its own code.
  std::vector<uint8_t> indices;
  for (int length : {1, 2, 3, 4, 5, 256, 257, 300})
    indices.insert(indices.end(), static_cast<size_t>(length), 0);
  for (int length : {1, 4, 5, 9}) indices.insert(indices.end(), static_cast<size_t>(length), 7);
  indices.insert(indices.end(), {1, 0, 2, 0, 0, 3});
  PictureSpec picture;
  picture.Width = static_cast<int16_t>(indices.size() / 2 + 1);
  picture.Height = 2;
  indices.resize(static_cast<size_t>(picture.Width) * 2, 0);
  picture.Palette[1] = 0x001F;  // red ink only
  picture.Palette[2] = 0x03E0;
  picture.Palette[3] = 0x7C00;
  picture.Palette[7] = 0x7FFF;
  picture.Runs = EncodePictureRuns(indices, TransparentRunCodes::Shortest);
  const std::vector<uint8_t> page = DrawOnWhite(picture);
  for (size_t i = 0; i < indices.size(); ++i) {
    const size_t x = i % static_cast<size_t>(picture.Width);
    const size_t y = i / static_cast<size_t>(picture.Width);
    const uint8_t* pixel = &page[(y * PageWidth + x) * 3];
    const bool inked = pixel[0] != 255 || pixel[1] != 255 || pixel[2] != 255;
    EXPECT_EQ(inked, indices[i] != 0) << "pixel " << i;
  }
}

TEST(PictureTest, QuantisedInkIsTheClosestStepThePlayerCanDraw) {
  for (int ink = 0; ink <= 255; ++ink) {
    const int q = QuantiseInk(ink);
    const int taken = q * 8 * 255 / 256;
    EXPECT_LE(std::abs(taken - ink), ink > 251 ? 8 : 4) << "ink " << ink;
  }
  EXPECT_EQ(QuantiseInk(0), 0);
  EXPECT_EQ(QuantiseInk(255), 31);
}

struct LimitCase {
  const char* name;
  int width;
  int height;
  bool noisy;
  const char* message;
};

class PictureLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PictureLimitTest, IsRefusedWithItsReason) {
  const LimitCase& c = GetParam();
  std::mt19937 random(7);
  const RgbaImage image = MakeImage(c.width, c.height, [&](int, int) -> std::array<uint8_t, 4> {
    if (!c.noisy) return {0, 0, 0, 255};
    return {static_cast<uint8_t>(random() % 4 * 60), static_cast<uint8_t>(random() % 4 * 60),
            static_cast<uint8_t>(random() % 4 * 60), 255};
  });
  PictureSpec picture;
  std::string error;
  EXPECT_FALSE(EncodeInkPicture(image, picture, error));
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Limits, PictureLimitTest,
                         ::testing::Values(LimitCase{"TooWide", 641, 4, false,
                                                     "is 641 x 4 pixels; the page holds at most 640 x 352"},
                                           LimitCase{"TooTall", 4, 353, false, "is 4 x 353 pixels"},
                                           LimitCase{"TooManyCodes", 640, 352, true,
                                                     "bytes of run codes; the player holds 131072"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PictureTest, ScenePicturesStayInsideTheSceneFolder) {
  ScenePictureFiles pictures(fs::temp_directory_path().string());
  PictureSpec picture;
  std::string error;
  EXPECT_FALSE(pictures.Load("../escape.png", picture, error));
  EXPECT_NE(error.find("lies outside the scene folder"), std::string::npos) << error;
  EXPECT_FALSE(pictures.Load("/etc/passwd.png", picture, error));
  EXPECT_NE(error.find("lies outside the scene folder"), std::string::npos) << error;
  EXPECT_FALSE(pictures.Load("notes.txt", picture, error));
  EXPECT_NE(error.find("is not a .png, .jpg, .webp or .svg file"), std::string::npos) << error;
  EXPECT_FALSE(pictures.Load("washi-no-such-picture.png", picture, error));
  EXPECT_NE(error.find("is missing from the scene folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace washi::scene
