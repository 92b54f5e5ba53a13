/*
 * Checks how a renderer binds to a frame buffer and prepares its paper. AttachFrameBuffer picks
 * the row order from the sign of its direction argument and keeps the buffer pointer as Row0.
 * LoadPaperTexture stores a lightened copy of a texture in PaperLayer, and DrawPaper copies that
 * layer into the frame as grey. A new Renderer already holds the generated paper passed through
 * LoadPaperTexture, and attaching a buffer leaves it untouched. DrawPaper is run in both row
 * orders, and once with no buffer attached.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "tests/renderer/renderer_fixture.h"

namespace washi::testing {
namespace {

// One direction argument and the Stride it must yield. Only the sign matters, so INT32_MAX and
// INT32_MIN sit next to 1 and -1.
struct StrideCase {
  int32_t direction;
  int32_t stride;
};

TEST(AttachFrameBuffer, OnlyAPositiveDirectionRunsTopDown) {
  // Zero counts as bottom-up: every case that is not positive expects the negative stride.
  const StrideCase cases[] = {{1, 640}, {7, 640}, {INT32_MAX, 640}, {0, -640}, {-1, -640}, {INT32_MIN, -640}};
  for (const StrideCase& c : cases) {
    auto memory = std::make_unique<SceneMemory>();
    auto renderer = std::make_unique<Renderer>(memory.get());
    // A fresh renderer has no buffer, with Row0 null and Stride 0; this is checked before each
    // attach.
    EXPECT_EQ(renderer->Row0, nullptr);
    EXPECT_EQ(renderer->Stride, 0);
    uint8_t pixel[3];
    // Row0 must equal the pointer passed, whichever the direction.
    AttachFrameBuffer(*renderer, pixel, c.direction);
    EXPECT_EQ(renderer->Stride, c.stride) << "direction " << c.direction;
    EXPECT_EQ(renderer->Row0, pixel);
  }
}

TEST(LoadPaperTexture, LightensEveryPaperValueOnceTowardsWhite) {
  struct Case {
    uint8_t stored;
    uint8_t drawn;
  };
  // The cases fit (stored + 256) / 2 with the remainder dropped: (90 + 256) / 2 = 173, (0 + 256) /
  // 2 = 128 and (255 + 256) / 2 = 255. Stored 173 and 177 are already lightened values yet come
  // out as 214 and 216, so a second lightening would show.
  const Case cases[] = {{90, 173}, {99, 177}, {173, 214}, {177, 216}, {255, 255}, {0, 128}, {1, 128}};
  auto memory = std::make_unique<SceneMemory>();
  auto renderer = std::make_unique<Renderer>(memory.get());
  // Every other texel holds 90. The cases are 1000 texels apart, so each one is read back at its
  // own index.
  std::vector<uint8_t> texture(PageWidth * PageHeight, 90);
  for (size_t i = 0; i < std::size(cases); ++i) texture[i * 1000] = cases[i].stored;
  LoadPaperTexture(*renderer, texture.data());
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(renderer->PaperLayer[i * 1000], cases[i].drawn) << "stored " << int(cases[i].stored);
  }
  // The last texel, untouched by the cases, must come out as lightened 90.
  EXPECT_EQ(renderer->PaperLayer[PageWidth * PageHeight - 1], 173);
}

TEST(AttachFrameBuffer, LeavesThePaperAsItIsHoweverOftenItIsCalled) {
  auto memory = std::make_unique<SceneMemory>();
  auto renderer = std::make_unique<Renderer>(memory.get());
  // A snapshot of the built-in paper. Attaching top-down and then bottom-up must leave it the same
  // byte for byte.
  const std::vector<uint8_t> before(std::begin(renderer->PaperLayer), std::end(renderer->PaperLayer));
  uint8_t pixel[3];
  AttachFrameBuffer(*renderer, pixel, 1);
  AttachFrameBuffer(*renderer, pixel, -1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(renderer->PaperLayer)));
}

TEST(Renderer, StartsWithTheBuiltInPaperLightenedOnce) {
  auto memory = std::make_unique<SceneMemory>();
  auto renderer = std::make_unique<Renderer>(memory.get());
  std::vector<uint8_t> texture(PageWidth * PageHeight);
  GeneratePaperTexture(texture.data());
  // A second renderer on the same memory loads the generated texture explicitly. The first must
  // already hold the same layer straight from its constructor.
  auto loaded = std::make_unique<Renderer>(memory.get());
  LoadPaperTexture(*loaded, texture.data());
  EXPECT_TRUE(std::equal(std::begin(renderer->PaperLayer), std::end(renderer->PaperLayer),
                         std::begin(loaded->PaperLayer)));
}

TEST(Renderer, StartsWithPaperLightOutsideTheFoldAndNoDarkerThan173Inside) {
  auto memory = std::make_unique<SceneMemory>();
  auto renderer = std::make_unique<Renderer>(memory.get());
  for (int y = 0; y < PageHeight; ++y) {
    for (int x = 0; x < PageWidth; ++x) {
      // The 32 x 32 square at columns 592..623 and rows 16..47 may be as dark as 173, lightened
      // 90. Everywhere else must be at least 214, lightened 173.
      const bool inFoldSquare = x >= 592 && x <= 623 && y >= 16 && y <= 47;
      const int value = renderer->PaperLayer[y * PageWidth + x];
      ASSERT_GE(value, inFoldSquare ? 173 : 214) << x << "," << y;
    }
  }
}

class DrawPaperTest : public ::testing::TestWithParam<RowOrder> {};

TEST_P(DrawPaperTest, CopiesThePaperAsGreyOverWhateverTheFrameHeld) {
  RendererFixture f(GetParam());
  // Filling with 7 first shows that every pixel is overwritten and not blended with what was
  // there.
  f.Fill(7);
  DrawPaper(*f.renderer);
  for (int y = 0; y < PageHeight; ++y) {
    for (int x = 0; x < PageWidth; ++x) {
      const uint8_t g = f.renderer->PaperLayer[y * PageWidth + x];
      const uint8_t* p = f.Pixel(x, y);
      ASSERT_TRUE(p[0] == g && p[1] == g && p[2] == g) << x << "," << y;
    }
  }
  EXPECT_TRUE(f.GuardsIntact());
}

TEST_P(DrawPaperTest, KeepsTheTopLeftOfThePaperAtTheTopLeftOfThePage) {
  RendererFixture f(GetParam());
  // Distinct values at the first and last paper texels show whether a bottom-up buffer flips the
  // page. They must land at the top-left and bottom-right in both orders.
  f.renderer->PaperLayer[0] = 1;
  f.renderer->PaperLayer[PageWidth * (PageHeight - 1) + PageWidth - 1] = 2;
  DrawPaper(*f.renderer);
  EXPECT_EQ(f.Colour(0, 0), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(f.Colour(PageWidth - 1, PageHeight - 1), (std::vector<int>{2, 2, 2}));
}

INSTANTIATE_TEST_SUITE_P(BothRowOrders, DrawPaperTest,
                         ::testing::Values(RowOrder::TopDown, RowOrder::BottomUp));

// Without an attached buffer Row0 is null, so DrawPaper must return without drawing; the test
// passes by not crashing.
TEST(DrawPaper, DrawsNothingBeforeAFrameBufferIsAttached) {
  auto memory = std::make_unique<SceneMemory>();
  auto renderer = std::make_unique<Renderer>(memory.get());
  DrawPaper(*renderer);  // must not touch memory through a null Row0
  SUCCEED();
}

}  // namespace
}  // namespace washi::testing
