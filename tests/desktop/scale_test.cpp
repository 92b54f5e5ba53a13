// The paper window made larger on a real X server: --scale, WASHI_SCALE and
// the desktop's Xft.dpi, the page drawn with every pixel a square, clicks
// reaching the scene where they land, and full screen with F11.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "player/artwork.h"
#include "player/form.h"
#include "player/window_geometry.h"
#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

// A screen large enough for the window at scale 2 where it opens.
class ScaleTest : public PlayerTest {
 protected:
  ScaleTest() { session.SetScreenSize(1920, 1200); }

  // Starts the player with `extra` and `environment` and waits for its
  // window of `width` x `height`.
  void Launch(int32_t width, int32_t height, std::vector<std::string> extra,
              const std::vector<std::string>& environment = {}) {
    LaunchPlayer(gameDir, std::move(extra), environment);
    window = WaitForWindow(width, height);
  }
  void Stop() {
    kill(player, SIGTERM);
    WaitForExit(player, Patience);
  }
  // The page at scale `scale` of the window whose page starts at (left,
  // top) on the screen, once it has stopped changing, less the dog-ear.
  std::vector<uint8_t> SettledPage(int32_t left, int32_t top, int32_t scale) {
    std::vector<uint8_t> last;
    for (int waited = 0; waited < Patience; waited += 100) {
      std::vector<uint8_t> page = PageAt(session.Shoot(), left, top, scale);
      if (!page.empty() && page == last) break;
      last = std::move(page);
      Sleep(100);
    }
    return last;
  }
  static std::vector<uint8_t> PageAt(const Screenshot& shot, int32_t left, int32_t top, int32_t scale) {
    std::vector<uint8_t> page;
    if (shot.Width < left + 640 * scale || shot.Height < top + 352 * scale) return page;
    for (int32_t y = 0; y < 352 * scale; ++y)
      for (int32_t x = 0; x < 640 * scale; ++x) {
        // The folded corner: its hole shows the desktop, its edge is dark.
        const bool dogEar = x >= 560 * scale && y < 64 * scale;
        const uint8_t* pixel = shot.At(left + x, top + y);
        page.insert(page.end(), pixel, pixel + 3);
        if (dogEar) std::fill(page.end() - 3, page.end(), 255);
      }
    return page;
  }
  // The lowest row of a page taken with PageAt at `scale` that shows text
  // (ink, or the grey of a choice), and its first such column: the bottom
  // left corner of the last line's first glyph.
  static std::pair<int32_t, int32_t> LowestText(const std::vector<uint8_t>& page, int32_t scale) {
    const int32_t width = 640 * scale;
    for (int32_t y = 352 * scale - 1; y >= 0; --y)
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* pixel = &page[(static_cast<size_t>(y) * width + x) * 3];
        if (pixel[0] < 160 && pixel[1] < 160 && pixel[2] < 160) return {y, x};
      }
    return {-1, -1};
  }
  // Dark pixels of a page taken with PageAt.
  static int32_t Ink(const std::vector<uint8_t>& page) {
    int32_t ink = 0;
    for (size_t i = 0; i + 2 < page.size(); i += 3)
      ink += page[i] < 120 && page[i + 1] < 120 && page[i + 2] < 120;
    return ink;
  }
};

TEST_F(ScaleTest, AtScaleTwoEveryPixelOfThePageIsASquareOfFour) {
  WriteStillPage(gameDir);
  session.Run("xsetroot -solid '#3366cc'");
  Launch(656, 384, {"--scale", "1"});
  ASSERT_FALSE(window.empty()) << PlayerErrors();
  const std::vector<uint8_t> single = SettledPage(StartPosition.X, StartPosition.Y + 16, 1);
  ASSERT_EQ(Ink(single), 8 * 16 * 16) << "the page at scale 1 never settled";
  Stop();

  Launch(1312, 768, {"--scale", "2"});
  ASSERT_FALSE(window.empty()) << "no 1312 x 768 window; the player said:\n" << PlayerErrors();
  const std::optional<Geometry> geometry = session.GeometryOf(window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->X, 2 * StartPosition.X);
  EXPECT_EQ(geometry->Y, 2 * StartPosition.Y);
  // Once its shadow is taken the window has its full shape, at scale 2.
  EXPECT_TRUE(WaitFor(
      [&] {
        return session.Run("xwininfo -shape -id " + window).find("shape extents:  1312x768") !=
               std::string::npos;
      },
      Patience));
  const std::vector<uint8_t> doubled = SettledPage(2 * StartPosition.X, 2 * (StartPosition.Y + 16), 2);
  ASSERT_EQ(doubled.size(), single.size() * 4);
  int32_t mismatches = 0;
  for (int32_t y = 0; y < 352 * 2; ++y)
    for (int32_t x = 0; x < 640 * 2; ++x) {
      const size_t big = (static_cast<size_t>(y) * 1280 + x) * 3;
      const size_t small = (static_cast<size_t>(y / 2) * 640 + x / 2) * 3;
      mismatches += !std::equal(&doubled[big], &doubled[big] + 3, &single[small]);
    }
  EXPECT_EQ(mismatches, 0);
}

// A desktop striped in bands of 8 rows: the capture, read from the screen
// in bands of its own and sampled at every other row at scale 2, must put
// each row's colour behind the same row of the shadow.
TEST_F(ScaleTest, TheCapturedShadowDarkensEachRowOfAStripedDesktop) {
  WriteStillPage(gameDir);
  StripeTheDesktop(session);
  Launch(1312, 768, {"--scale", "2"});
  ASSERT_FALSE(window.empty()) << PlayerErrors();
  const int32_t left = 2 * StartPosition.X;
  const int32_t top = 2 * StartPosition.Y;
  std::string wrong;
  EXPECT_TRUE(
      WaitFor([&] { return ShadowFollowsTheStripesAtScale2(session.Shoot(), left, top, wrong); }, Patience))
      << "the shadow does not show the desktop's stripes row for row; first wrong: " << wrong;
}

TEST_F(ScaleTest, AClickOnAGlyphReachesTheSceneWhereItLands) {
  WriteTwoChoices(gameDir);
  Launch(1312, 768, {"--scale", "2"});
  ASSERT_FALSE(window.empty()) << PlayerErrors();
  const int32_t left = 2 * StartPosition.X;
  const int32_t top = 2 * (StartPosition.Y + 16);
  std::vector<uint8_t> page;
  ASSERT_TRUE(WaitFor(
      [&] {
        page = PageAt(session.Shoot(), left, top, 2);
        int32_t grey = 0;  // choices not under the pointer are grey
        for (size_t i = 0; i + 2 < page.size(); i += 3)
          grey += page[i] < 160 && page[i + 1] < 160 && page[i + 2] < 160;
        return grey == 6 * 16 * 16 * 4;
      },
      Patience))
      << "two choices of three glyphs, each pixel four";
  // The middle of the second choice's first glyph, 16 form pixels square.
  const auto [row, column] = LowestText(page, 2);
  ASSERT_GE(row, 0);
  const int32_t x = left + column + 16;
  const int32_t y = top + row - 16;
  PointerTo(x, y);
  session.Run("xdotool click 1");
  EXPECT_TRUE(
      WaitFor([&] { return Ink(PageAt(session.Shoot(), left, top, 2)) == 6 * 30 * 30 * 4; }, Patience))
      << "the second choice did not lead to its page of six glyphs; the player said:\n"
      << PlayerErrors();
}

TEST_F(ScaleTest, TheDefaultComesFromXftDpiUnlessWashiScaleOrScaleSaysOtherwise) {
  WriteStillPage(gameDir);
  const std::string resources = session.Folder() + "/resources";
  std::ofstream(resources) << "Xft.dpi: 144\n";
  session.Run("xrdb -nocpp -merge " + resources);
  ASSERT_NE(session.Run("xrdb -query").find("144"), std::string::npos);
  const struct {
    std::vector<std::string> extra;
    std::vector<std::string> environment;
    int32_t scale;
  } cases[] = {
      {{}, {"WASHI_SCALE="}, 2},
      {{}, {"WASHI_SCALE=1"}, 1},
      {{"--scale", "1"}, {"WASHI_SCALE=3"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    Launch(656 * c.scale, 384 * c.scale, c.extra, c.environment);
    EXPECT_FALSE(window.empty()) << PlayerErrors();
    Stop();
  }
}

TEST_F(ScaleTest, F11ShowsThePageFullScreenAndF11OrTheWindowManagerEndsIt) {
  WriteTwoChoices(gameDir);
  session.Run("xsetroot -solid '#3366cc'");
  Launch(1312, 768, {"--scale", "2"});
  ASSERT_FALSE(window.empty()) << PlayerErrors();
  const auto fullScreen = [&] {
    const std::optional<Geometry> geometry = session.GeometryOf(window);
    return geometry && geometry->Width == 1920 && geometry->Height == 1200;
  };
  const auto windowed = [&] {
    const std::optional<Geometry> geometry = session.GeometryOf(window);
    return geometry && geometry->Width == 1312 && geometry->Height == 768 &&
           session.Run("xwininfo -shape -id " + window).find("shape extents:  1312x768") != std::string::npos;
  };

  session.Run("xdotool windowactivate --sync " + window + " key F11");
  ASSERT_TRUE(WaitFor(fullScreen, Patience)) << "F11 did not fill the screen";
  // 1920 x 1200 holds the page with its title strip (640 x 368) three times
  // over, centred: from (0, 48), the page itself from (0, 96).
  std::vector<uint8_t> page;
  Screenshot shot;
  ASSERT_TRUE(WaitFor(
      [&] {
        shot = session.Shoot();
        page = PageAt(shot, 0, 96, 3);
        int32_t grey = 0;
        for (size_t i = 0; i + 2 < page.size(); i += 3)
          grey += page[i] < 160 && page[i + 1] < 160 && page[i + 2] < 160;
        return grey == 6 * 16 * 16 * 9;
      },
      Patience))
      << "the choices at scale 3";
  for (const auto& [x, y] :
       {std::pair{0, 0}, std::pair{1919, 47}, std::pair{0, 1152}, std::pair{1919, 1199}}) {
    const uint8_t* pixel = shot.At(x, y);
    EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0) << "black around the page at " << x << "," << y;
  }
  // A click on the second choice lands on it at scale 3 as well.
  const auto [row, column] = LowestText(page, 3);
  ASSERT_GE(row, 0);
  PointerTo(column + 24, 96 + row - 24);
  session.Run("xdotool click 1");
  EXPECT_TRUE(WaitFor([&] { return Ink(PageAt(session.Shoot(), 0, 96, 3)) == 6 * 30 * 30 * 9; }, Patience))
      << "the click in full screen did not reach the second choice";

  session.Run("xdotool windowactivate --sync " + window + " key F11");
  EXPECT_TRUE(WaitFor(windowed, Patience)) << "F11 did not bring the window back";
  EXPECT_TRUE(WaitForPosition(2 * StartPosition.X, 2 * StartPosition.Y).X == 2 * StartPosition.X)
      << "the window came back elsewhere";

  session.Run("xdotool windowactivate --sync " + window + " key F11");
  ASSERT_TRUE(WaitFor(fullScreen, Patience));
  session.Run("wmctrl -i -r " + window + " -b remove,fullscreen");
  EXPECT_TRUE(WaitFor(windowed, Patience)) << "the window manager's end of full screen was not followed";
}

}  // namespace
}  // namespace washi::desktop
