// The live shadow where a compositor runs: black over the desktop at the
// opacity that darkens it as the capture's multipliers do, the page opaque,
// and no shape changes or captures, while the pointer's rules stay.

#include <gtest/gtest.h>

#include <cstdlib>

#include "player/dog_ear.h"
#include "player/scaled_platform.h"
#include "player/shadow_opacity.h"
#include "tests/player/form_fixture.h"

namespace washi::testing {
namespace {

// How an X Render compositor lays black of opacity `a` over a channel `v`
// (pixman's rounded division by 255).
int32_t BlackOver(int32_t v, int32_t a) {
  const int32_t t = v * (255 - a) + 128;
  return (t + (t >> 8)) >> 8;
}

TEST(ShadowOpacity, BlackOverTheDesktopMatchesTheDarkenedCaptureWithinOneStep) {
  for (int32_t m = 0; m <= 255; ++m)
    for (int32_t v = 0; v <= 255; ++v) {
      const int32_t captured = Darken(static_cast<uint8_t>(v), static_cast<uint8_t>(m));
      const int32_t live = BlackOver(v, ShadowOpacity(static_cast<uint8_t>(m)));
      ASSERT_LE(std::abs(captured - live), 1) << "m " << m << " v " << v;
    }
  // Untouched stays clear, and the darkest still lets a little through.
  EXPECT_EQ(ShadowOpacity(255), 1);
  EXPECT_EQ(ShadowOpacity(0), 255);
}

TEST(ShadowOpacity, ThePageIsOpaqueAndEverythingTheCaptureShowedTakesTheShading) {
  const FormArtwork artwork;
  const std::vector<uint8_t> opacity = MakeWindowOpacity(artwork.Image3);
  ASSERT_EQ(opacity.size(), static_cast<size_t>(WindowWidth) * WindowHeight);
  const auto at = [&](int32_t x, int32_t y) { return opacity[static_cast<size_t>(y) * WindowWidth + x]; };
  const auto shaded = [&](int32_t x, int32_t y) { return ShadowOpacity(artwork.Image3.Row(y)[x]); };
  const struct {
    const char* where;
    int32_t x;
    int32_t y;
    bool page;
  } cases[] = {
      {"title strip, left end", 0, 0, true},
      {"title strip, right end", 639, 0, true},
      {"close spot", 630, 8, true},
      {"page, top left", 0, 16, true},
      {"page, bottom right", 639, 367, true},
      {"left of the dog-ear", 596, 32, true},
      {"dog-ear, first pixel", 597, 32, false},
      {"dog-ear, widest row", 600, 38, false},
      {"dog-ear, last row", 621, 63, false},
      {"below the dog-ear", 621, 64, true},
      {"right strip, top", 640, 0, false},
      {"right strip", 650, 200, false},
      {"bottom strip", 10, 368, false},
      {"shadow corner", 655, 383, false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.page, !(c.x >= 640 || c.y >= 368 || InDogEar(c.x, c.y))) << c.where;
    EXPECT_EQ(at(c.x, c.y), c.page ? 255 : shaded(c.x, c.y)) << c.where;
  }
  // The shadow is no mere hole: somewhere it darkens.
  EXPECT_GT(shaded(650, 200), 32);
}

struct LiveForm : FormFixture {
  LiveForm() {
    platform.alphaChannel = true;
    Create();
  }
};

TEST(LiveShadow, TheStripsAreBlackOverTheWindowsOpacity) {
  LiveForm f;
  ASSERT_EQ(f.platform.opacities.size(), 1u);
  const uint8_t* opacity = f.platform.opacities[0];
  EXPECT_EQ(opacity[100 * WindowWidth + 100], 255);
  EXPECT_EQ(opacity[200 * WindowWidth + 650], ShadowOpacity(f.form.Artwork().Image3.Row(200)[650]));
  f.platform.draws.clear();
  f.form.FormPaint();
  size_t stripPixels = 0;
  for (const FakePlatform::DrawCall& draw : f.platform.draws) {
    if (draw.y == 0 && draw.height == TitleStripHeight) continue;  // the title strip
    for (uint8_t byte : draw.pixels) ASSERT_EQ(byte, 0);
    stripPixels += draw.pixels.size() / 3;
  }
  EXPECT_EQ(stripPixels, static_cast<size_t>(WindowWidth * WindowHeight - PageColumns * PageBottom));
  // The dog-ear shows the backdrop's black under its opacity.
  f.RunTurns(1);
  const FakePlatform::DrawCall* page = f.platform.PageDraws().back();
  EXPECT_EQ(page->Pixel(600, 38 - TitleStripHeight)[0], 0);
  EXPECT_EQ(page->Pixel(300, 100)[0], f.engine.shade);
}

TEST(LiveShadow, NoCaptureAndNoShapeChangeWhateverTheWindowDoes) {
  LiveForm f;
  const size_t shapes = f.platform.shapes.size();
  // Inactive, then active again: the capture path would cut the strips out
  // and capture.
  f.platform.windowActive = false;
  f.platform.threadActive = false;
  f.form.Timer1Timer();
  f.platform.windowActive = true;
  f.platform.threadActive = true;
  for (int tick = 0; tick < 20; ++tick) f.form.Timer1Timer();
  // A drag by the title strip, released at the top.
  f.PressAt(MouseButton::Left, 100, 5);
  f.platform.pointer = f.Screen(130, 9);
  f.form.FormMouseMove(130, 9);
  f.form.FormMouseUp(MouseButton::Left, 130, 9);
  for (int tick = 0; tick < 20; ++tick) f.form.Timer1Timer();

  EXPECT_TRUE(f.platform.captures.empty());
  EXPECT_EQ(f.platform.shapes.size(), shapes);
  EXPECT_EQ(f.fields.FRegionState, WindowShape::Full);
  EXPECT_EQ(f.platform.moves.size(), 1u) << "the drag still moves the window";
}

TEST(LiveShadow, APressOnTheShadowOrInTheDogEarStillWakesTheWindowBeneath) {
  for (const ScreenPoint at : {ScreenPoint{650, 100}, ScreenPoint{600, 38}, ScreenPoint{10, 370}}) {
    LiveForm f;
    f.platform.windowBeneath = 99;
    f.PressAt(MouseButton::Left, at.X, at.Y);
    EXPECT_EQ(f.platform.activated, std::vector<WindowHandle>{99}) << at.X << "," << at.Y;
    EXPECT_EQ(f.fields.FButtonFlags, 0);
  }
}

TEST(LiveShadow, WithoutAnAlphaChannelTheCaptureGoesOnAsBefore) {
  FormFixture f;
  f.Create();
  EXPECT_TRUE(f.platform.opacities.empty());
  // The strips show a white desktop darkened until the first capture.
  const uint8_t m = f.form.Artwork().Image3.Row(200)[650];
  EXPECT_EQ(f.fields.FBackdrop->ScanLine(200)[650 * 3], Darken(255, m));
}

TEST(LiveShadow, FullScreenIsOpaqueAndTheShadowComesBackAfter) {
  FakeMediaPlayer media;
  TrackPlayer tracks{media, "/game/"};
  FakePlatform screen;
  screen.alphaChannel = true;
  ScaledPlatform scaled(screen, 2);
  Application app{scaled};
  FakeEngine engine;
  TForm1 form{scaled, app, engine, {"/game/", 60, "/saves/game/save", &tracks}};
  form.FormCreate();
  ASSERT_EQ(screen.opacities.size(), 1u);
  const uint8_t* opacity = screen.opacities[0];
  ASSERT_NE(opacity, nullptr);
  screen.Soon([](WindowEvents& events) { events.KeyDown({Key::F11, ModifierNone, false}); });
  app.ProcessMessages();
  EXPECT_EQ(screen.opacities.back(), nullptr);
  screen.Soon([](WindowEvents& events) { events.KeyDown({Key::F11, ModifierNone, false}); });
  app.ProcessMessages();
  EXPECT_EQ(screen.opacities.back(), opacity);
}

}  // namespace
}  // namespace washi::testing
