// The form on a larger window and full screen: every size, shape, position
// and pointer mapped between the form's pixels and the screen's, so that
// the engine and the form's rules see what they see at scale 1.

#include "player/scaled_platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "player/region_from_mask.h"
#include "tests/player/form_fixture.h"

namespace washi::testing {
namespace {

// The form over a scaled platform over the fake screen.
struct ScaledForm {
  explicit ScaledForm(int32_t scale) : scaled(screen, scale) {}

  FakeMediaPlayer media;
  TrackPlayer tracks{media, "/game/"};
  FakePlatform screen;
  ScaledPlatform scaled;
  Application app{scaled};
  FakeEngine engine;
  TForm1 form{scaled, app, engine, {"/game/", 60, "/saves/game/save", &tracks}};
  FormPeer peer{form};
  const FormFields& fields = peer.Fields();

  // Runs `turns` turns of the main loop, then stops it.
  void RunTurns(size_t turns) {
    engine.steps.clear();
    peer.SetQuit(false);
    engine.onStep = [this, turns](size_t count) {
      if (count >= turns) peer.SetQuit(true);
    };
    form.Timer2Timer();
  }
  // One turn of the main loop with the screen's pointer at `pointer`.
  FakeEngine::Step TurnWithPointerAt(ScreenPoint pointer) {
    screen.pointer = pointer;
    RunTurns(1);
    EXPECT_EQ(engine.steps.size(), 1u);
    return engine.steps.empty() ? FakeEngine::Step{} : engine.steps.back();
  }
  // A press and release handed to the pump as the screen reports them, in
  // window pixels.
  void ClickAt(int32_t x, int32_t y) {
    screen.pointer = {screen.position.X + x, screen.position.Y + y};
    screen.Soon([x, y](WindowEvents& events) {
      events.MouseDown(MouseButton::Left, x, y);
      events.MouseUp(MouseButton::Left, x, y);
    });
    app.ProcessMessages();
  }
  void KeyF11() {
    screen.Soon([](WindowEvents& events) {
      events.KeyDown({Key::F11, ModifierNone, false});
      events.KeyUp({Key::F11, ModifierNone, false});
    });
    app.ProcessMessages();
  }
};

// The form's full shape (Image1) at `scale`.
WindowRegion FullShapeAt(int32_t scale) {
  FormArtwork artwork;
  const std::optional<WindowRegion> region = RegionFromMask(artwork.Image1);
  WindowRegion scaled;
  for (const RegionRect& r : *region)
    scaled.push_back({r.Left * scale, r.Top * scale, r.Right * scale, r.Bottom * scale});
  return scaled;
}

TEST(ScaledWindow, SizePositionAndShapeAreTheFormsTimesTheScale) {
  for (int32_t scale = 1; scale <= 4; ++scale) {
    SCOPED_TRACE(scale);
    ScaledForm f(scale);
    f.form.FormCreate();
    EXPECT_EQ(f.screen.width, 656 * scale);
    EXPECT_EQ(f.screen.height, 384 * scale);
    EXPECT_EQ(f.screen.position, (ScreenPoint{223 * scale, 65 * scale}));
    EXPECT_EQ(f.scaled.WindowPosition(), (ScreenPoint{223, 65}));
    ASSERT_EQ(f.screen.shapes.size(), 1u);
    ASSERT_TRUE(f.screen.shapes[0].region.has_value());
    EXPECT_EQ(*f.screen.shapes[0].region, FullShapeAt(scale));
    if (scale == 1) {
      // Drawn as it always was: no layout asked for, the window not moved.
      EXPECT_TRUE(f.screen.layouts.empty());
      EXPECT_TRUE(f.screen.moves.empty());
    } else {
      EXPECT_EQ(f.screen.layouts, (std::vector<PixelLayout>{{scale, {}}}));
    }
  }
}

TEST(ScaledWindow, ScaleOneMakesTheSameRequestsAsTheBarePlatform) {
  FormFixture bare;
  ScaledForm scaled(1);
  for (FakePlatform* screen : {&bare.platform, &scaled.screen}) {
    screen->pointer = {223 + 300, 65 + 200};
    screen->Soon([](WindowEvents& events) { events.MouseDown(MouseButton::Left, 300, 200); });
  }
  bare.form.FormCreate();
  scaled.form.FormCreate();
  bare.platform.ShowWindow();
  scaled.screen.ShowWindow();
  bare.RunTurns(3);
  scaled.RunTurns(3);
  EXPECT_EQ(scaled.engine.steps.size(), 3u);

  ASSERT_EQ(bare.platform.draws.size(), scaled.screen.draws.size());
  for (size_t i = 0; i < bare.platform.draws.size(); ++i) {
    const auto& a = bare.platform.draws[i];
    const auto& b = scaled.screen.draws[i];
    EXPECT_EQ(std::tie(a.x, a.y, a.width, a.height, a.pixels),
              std::tie(b.x, b.y, b.width, b.height, b.pixels));
  }
  ASSERT_EQ(bare.platform.shapes.size(), scaled.screen.shapes.size());
  EXPECT_EQ(bare.platform.shapes[0].region, scaled.screen.shapes[0].region);
  EXPECT_EQ(bare.platform.moves, scaled.screen.moves);
  EXPECT_TRUE(scaled.screen.layouts.empty());
}

TEST(ScaledWindow, ScalesOutsideOneToFourAreRefused) {
  FakePlatform screen;
  EXPECT_THROW(ScaledPlatform(screen, 0), std::invalid_argument);
  EXPECT_THROW(ScaledPlatform(screen, 5), std::invalid_argument);
}

struct PointerCase {
  int32_t scale;
  int32_t pageX;
  int32_t pageY;
};

// Every screen pixel of a form pixel's square reaches the engine as that
// form pixel, at the page's corners and in its middle.
TEST(ScaledPointer, EveryPixelOfASquareIsItsFormPixel) {
  const PointerCase cases[] = {{2, 0, 0}, {2, 639, 351}, {2, 123, 45}, {3, 0, 0}, {3, 321, 200}, {4, 639, 0}};
  for (const PointerCase& c : cases) {
    ScaledForm f(c.scale);
    f.form.FormCreate();
    f.screen.ShowWindow();
    for (int32_t dy = 0; dy < c.scale; ++dy)
      for (int32_t dx = 0; dx < c.scale; ++dx) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " page " << c.pageX << "," << c.pageY
                                          << " +" << dx << "," << dy);
        const ScreenPoint window = f.screen.position;
        const FakeEngine::Step step = f.TurnWithPointerAt(
            {window.X + c.pageX * c.scale + dx, window.Y + (c.pageY + TitleStripHeight) * c.scale + dy});
        EXPECT_EQ(step.x, c.pageX);
        EXPECT_EQ(step.y, c.pageY);
      }
  }
}

TEST(ScaledPointer, APressReachesTheEngineAtItsFormPixel) {
  ScaledForm f(2);
  f.form.FormCreate();
  // A press on page (101, 50): window pixels (202..203, 132..133).
  f.screen.pointer = {f.screen.position.X + 203, f.screen.position.Y + 133};
  f.screen.Soon([](WindowEvents& events) { events.MouseDown(MouseButton::Left, 203, 133); });
  const FakeEngine::Step step = f.TurnWithPointerAt(f.screen.pointer);
  EXPECT_EQ(step.x, 101);
  EXPECT_EQ(step.y, 50);
  EXPECT_EQ(step.buttons, ButtonLeft);
}

TEST(ScaledPointer, AWindowMovedByTheManagerKeepsThePointerExact) {
  // The window manager put the window at an odd place: the form's window
  // lies at the square holding it, and the pointer still maps from the
  // window's own corner.
  ScaledForm f(2);
  f.form.FormCreate();
  f.screen.position = {501, 77};
  EXPECT_EQ(f.scaled.WindowPosition(), (ScreenPoint{250, 38}));
  const FakeEngine::Step step = f.TurnWithPointerAt({501 + 2 * 10 + 1, 77 + 2 * (16 + 20)});
  EXPECT_EQ(step.x, 10);
  EXPECT_EQ(step.y, 20);
}

TEST(ScaledPointer, ADragMovesTheWindowByTheScaledDistance) {
  ScaledForm f(2);
  f.form.FormCreate();
  const ScreenPoint start = f.screen.position;
  // Pressed on the title strip, then the pointer moves 7 and 4 screen pixels.
  f.screen.pointer = {start.X + 100, start.Y + 10};
  f.screen.Soon([](WindowEvents& events) { events.MouseDown(MouseButton::Left, 100, 10); });
  f.app.ProcessMessages();
  ASSERT_TRUE(f.fields.FDragging);
  f.screen.pointer = {start.X + 107, start.Y + 14};
  f.screen.Soon([](WindowEvents& events) { events.MouseMove(107, 14); });
  f.app.ProcessMessages();
  // The form's pointer moved from (50, 5) to (53, 7) of its window: three
  // and two of its pixels, six and four of the screen's.
  ASSERT_FALSE(f.screen.moves.empty());
  EXPECT_EQ(f.screen.moves.back(), (ScreenPoint{start.X + 6, start.Y + 4}));
  EXPECT_EQ(f.scaled.WindowPosition(), (ScreenPoint{start.X / 2 + 3, start.Y / 2 + 2}));
}

TEST(ScaledPointer, APressOnTheShadowAsksAboutTheVeryPixelPressed) {
  ScaledForm f(3);
  f.form.FormCreate();
  f.screen.windowBeneath = 77;
  const ScreenPoint pressed{f.screen.position.X + 3 * 645 + 2, f.screen.position.Y + 3 * 100 + 1};
  f.screen.pointer = pressed;
  f.screen.Soon([](WindowEvents& events) { events.MouseDown(MouseButton::Left, 3 * 645 + 2, 3 * 100 + 1); });
  f.app.ProcessMessages();
  ASSERT_EQ(f.screen.beneathQueries.size(), 1u);
  EXPECT_EQ(f.screen.beneathQueries[0], pressed);
  EXPECT_EQ(f.screen.activated, (std::vector<WindowHandle>{77}));
}

TEST(ScaledShadow, TheCaptureSamplesOnePixelOfEachSquare) {
  ScaledForm f(2);
  // Each screen pixel's colour says where it lies.
  f.screen.screen = [](int32_t x, int32_t y) {
    return std::array<uint8_t, 3>{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 255};
  };
  f.form.FormCreate();
  f.peer.SetShadowStep(ShadowRequested);
  for (int tick = 0; tick < 20 && f.screen.captures.empty(); ++tick) f.form.Timer1Timer();
  ASSERT_EQ(f.screen.captures.size(), 1u);
  EXPECT_EQ(f.screen.captures[0], f.screen.position);
  const IndexedBitmap& shading = f.form.Artwork().Image3;
  for (const ScreenPoint at :
       {ScreenPoint{640, 0}, ScreenPoint{650, 200}, ScreenPoint{0, 370}, ScreenPoint{655, 383}}) {
    const uint8_t m = shading.Row(at.Y)[at.X];
    const uint8_t* pixel = f.fields.FBackdrop->ScanLine(at.Y) + at.X * 3;
    EXPECT_EQ(pixel[0], Darken(static_cast<uint8_t>(f.screen.position.X + 2 * at.X), m));
    EXPECT_EQ(pixel[1], Darken(static_cast<uint8_t>(f.screen.position.Y + 2 * at.Y), m));
  }
}

// Records what reaches the form through the scaled platform's pump.
struct RecordedEvents : WindowEvents {
  std::vector<std::string> seen;
  void MouseDown(MouseButton, int32_t x, int32_t y) override { Add("down", x, y); }
  void MouseMove(int32_t x, int32_t y) override { Add("move", x, y); }
  void MouseUp(MouseButton, int32_t x, int32_t y) override { Add("up", x, y); }
  void Paint() override { seen.push_back("paint"); }
  void CloseRequested() override { seen.push_back("close"); }
  void KeyDown(const KeyStroke& stroke) override { Add("key", static_cast<int32_t>(stroke.Pressed), 0); }
  void KeyUp(const KeyStroke& stroke) override { Add("keyup", static_cast<int32_t>(stroke.Pressed), 0); }
  void Add(const char* what, int32_t x, int32_t y) {
    seen.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
};

TEST(ScaledEvents, WindowPixelsBecomeTheFormsRoundingDown) {
  FakePlatform screen;
  ScaledPlatform scaled(screen, 3);
  screen.Soon([](WindowEvents& events) {
    events.MouseDown(MouseButton::Left, 0, 2);
    events.MouseMove(5, 6);
    events.MouseMove(-1, -3);  // outside, while a button is held
    events.MouseMove(-4, 1967);
    events.MouseUp(MouseButton::Left, 1967, 1151);
  });
  RecordedEvents recorded;
  scaled.PumpEvents(recorded);
  EXPECT_EQ(recorded.seen, (std::vector<std::string>{"paint", "down 0,0", "move 1,2", "move -1,-1",
                                                     "move -2,655", "up 655,383"}));
}

TEST(FullScreen, F11ShowsThePageAtTheLargestScaleThatFitsCentredAndBack) {
  struct Case {
    PixelSize screen;
    PixelLayout layout;
  };
  const Case cases[] = {
      {{1920, 1080}, {2, {320, 172}}},  // 1080 / 368 = 2
      {{3840, 2160}, {5, {320, 160}}},  // 2160 / 368 = 5
      {{1280, 1024}, {2, {0, 144}}},
      {{800, 600}, {1, {80, 116}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.Width);
    ScaledForm f(2);
    f.screen.screenSize = c.screen;
    f.form.FormCreate();
    f.screen.shapes.clear();
    f.KeyF11();
    EXPECT_EQ(f.screen.fullScreenRequests, std::vector<bool>{true});
    EXPECT_TRUE(f.scaled.FullScreen());
    EXPECT_EQ(f.screen.layouts.back(), c.layout);
    // A plain rectangle: the strips and the dog-ear's hole would show the
    // desktop through the black.
    ASSERT_FALSE(f.screen.shapes.empty());
    EXPECT_FALSE(f.screen.shapes.back().region.has_value());

    // The pointer maps back exactly through the new layout.
    const ScreenPoint window = f.screen.position;
    const int32_t s = c.layout.Scale;
    const FakeEngine::Step step = f.TurnWithPointerAt(
        {window.X + c.layout.Origin.X + 30 * s + s - 1, window.Y + c.layout.Origin.Y + (16 + 40) * s});
    EXPECT_EQ(step.x, 30);
    EXPECT_EQ(step.y, 40);

    f.KeyF11();
    EXPECT_EQ(f.screen.fullScreenRequests, (std::vector<bool>{true, false}));
    EXPECT_FALSE(f.scaled.FullScreen());
    EXPECT_EQ(f.screen.layouts.back(), (PixelLayout{2, {}}));
    ASSERT_TRUE(f.screen.shapes.back().region.has_value());
    EXPECT_EQ(*f.screen.shapes.back().region, FullShapeAt(2));
    EXPECT_EQ(f.screen.width, 1312);
    EXPECT_EQ(f.screen.height, 768);
  }
}

TEST(FullScreen, TheWindowManagerEndingItIsFollowed) {
  ScaledForm f(1);
  f.form.FormCreate();
  f.KeyF11();
  ASSERT_TRUE(f.scaled.FullScreen());
  f.screen.fullScreen.reset();
  f.app.ProcessMessages();
  EXPECT_FALSE(f.scaled.FullScreen());
  EXPECT_EQ(f.screen.layouts.back(), PixelLayout{});
  ASSERT_TRUE(f.screen.shapes.back().region.has_value());
  EXPECT_EQ(*f.screen.shapes.back().region, FullShapeAt(1));
  // And full screen it asked for itself is followed too.
  f.screen.fullScreen = PixelSize{1920, 1080};
  f.app.ProcessMessages();
  EXPECT_TRUE(f.scaled.FullScreen());
}

TEST(FullScreen, OnlyThePageShowsAndNothingLiesBeneathIt) {
  ScaledForm f(1);
  f.screen.windowBeneath = 5;
  f.form.FormCreate();
  f.KeyF11();
  const PixelLayout layout = f.screen.layouts.back();
  const int32_t s = layout.Scale;
  ASSERT_EQ(s, 2);
  f.screen.draws.clear();
  f.form.FormPaint();
  // The strips would lie on the black: only the title strip is drawn.
  for (const FakePlatform::DrawCall& draw : f.screen.draws) {
    EXPECT_LE(draw.x + draw.width, PageColumns);
    EXPECT_LE(draw.y + draw.height, PageBottom);
  }
  // The black around the page takes no press; the dog-ear's press finds no
  // window beneath.
  RecordedEvents recorded;
  f.screen.Soon([&](WindowEvents& events) {
    events.MouseDown(MouseButton::Left, layout.Origin.X - 1, layout.Origin.Y + 100 * s);
    events.MouseDown(MouseButton::Left, layout.Origin.X + 640 * s, layout.Origin.Y + 100 * s);
    events.MouseDown(MouseButton::Left, layout.Origin.X + 100 * s, layout.Origin.Y + 368 * s);
    events.MouseDown(MouseButton::Left, layout.Origin.X + 600 * s + 1, layout.Origin.Y + 40 * s + 1);
  });
  f.scaled.PumpEvents(recorded);
  EXPECT_EQ(recorded.seen, (std::vector<std::string>{"paint", "down 600,40"}));
  f.ClickAt(layout.Origin.X + 600 * s, layout.Origin.Y + 40 * s);
  EXPECT_TRUE(f.screen.activated.empty());
  // What lies behind the page is black.
  f.peer.SetShadowStep(ShadowLastWait);
  f.form.Timer1Timer();
  EXPECT_TRUE(f.screen.captures.empty());
  EXPECT_EQ(f.fields.FBackdrop->ScanLine(370)[0], 0);
}

TEST(FullScreen, F11NeverReachesTheForm) {
  FakePlatform screen;
  ScaledPlatform scaled(screen, 1);
  screen.Soon([](WindowEvents& events) {
    events.KeyDown({Key::F11, ModifierNone, false});
    events.KeyDown({Key::F11, ModifierNone, true});  // held: no second toggle
    events.KeyUp({Key::F11, ModifierNone, false});
    events.KeyDown({Key::F1, ModifierNone, false});
  });
  RecordedEvents recorded;
  scaled.PumpEvents(recorded);
  EXPECT_EQ(recorded.seen,
            std::vector<std::string>{"key " + std::to_string(static_cast<int32_t>(Key::F1)) + ",0"});
  EXPECT_EQ(screen.fullScreenRequests, std::vector<bool>{true});
}

}  // namespace
}  // namespace washi::testing
