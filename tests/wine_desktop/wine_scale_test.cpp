// washi.exe's window made larger under Wine: at scale 2, which a display set
// to 144 dots an inch asks for, the window's size and place, the page drawn
// as squares of four, and the shadow captured from a desktop in stripes (the
// screen is read in bands; each row must land behind its own row of the
// shadow); and full screen with F11.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

class WineScaleTest : public PlayerTest {
 protected:
  // A screen large enough for the window at scale 2 where it opens.
  WineScaleTest() { session.SetScreenSize(1920, 1200); }
  void SetUp() override {
    for (const char* name : {"WASHI_WINDOWS_EXE", "WASHI_WINE_DESKTOP_PREFIX"})
      if (std::getenv(name) == nullptr) GTEST_FAIL() << name << " must name what to test (see tests/windows)";
    PlayerTest::SetUp();
  }
};

TEST_F(WineScaleTest, At144DotsPerInchThePageIsDrawnInSquaresOfFourOverAStripedShadow) {
  WriteStillPage(gameDir);
  StripeTheDesktop(session);
  // A display set to 144 dots an inch: the window is drawn at scale 2.
  LaunchPlayer(gameDir, {}, {"WASHI_WINE_DOTS_PER_INCH=144"});
  window = WaitForWindow(1312, 768);
  ASSERT_FALSE(window.empty()) << "no 1312 x 768 window; the player said:\n" << PlayerErrors();
  const std::optional<Geometry> geometry = session.GeometryOf(window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->X, 2 * StartPosition.X);
  EXPECT_EQ(geometry->Y, 2 * StartPosition.Y);

  const int32_t left = 2 * StartPosition.X;
  const int32_t top = 2 * StartPosition.Y;
  // The page: the fixture's eight glyphs of 16 x 16 dark pixels, each pixel
  // four on the screen, and every square of one colour.
  int32_t ink = 0;
  int32_t unevenSquares = 0;
  const auto pageInSquares = [&](const Screenshot& shot) {
    ink = 0;
    unevenSquares = 0;
    for (int32_t y = TitleStripHeight; y < PageBottom; ++y)
      for (int32_t x = 0; x < PageColumns; ++x) {
        if (x >= 560 && y < TitleStripHeight + 64) continue;  // the folded corner
        const uint8_t* corner = shot.At(left + 2 * x, top + 2 * y);
        ink += corner[0] < 120 && corner[1] < 120 && corner[2] < 120;
        for (int32_t d = 1; d < 4; ++d) {
          const uint8_t* pixel = shot.At(left + 2 * x + d % 2, top + 2 * y + d / 2);
          if (!std::equal(pixel, pixel + 3, corner)) {
            ++unevenSquares;
            break;
          }
        }
      }
    return ink == 8 * 16 * 16 && unevenSquares == 0;
  };
  std::string wrong;
  bool shadowRight = false;
  bool pageRight = false;
  WaitFor(
      [&] {
        const Screenshot shot = session.Shoot();
        shadowRight = ShadowFollowsTheStripesAtScale2(shot, left, top, wrong);
        pageRight = pageInSquares(shot);
        return shadowRight && pageRight;
      },
      Patience);
  EXPECT_TRUE(shadowRight) << "the shadow does not show the desktop's stripes row for row; first wrong: "
                           << wrong;
  EXPECT_TRUE(pageRight) << "ink " << ink << ", squares of more than one colour " << unevenSquares << "\n"
                         << PlayerErrors();
}

TEST_F(WineScaleTest, F11ShowsThePageFullScreenAndF11BringsTheWindowBack) {
  StartPlayer(WriteStillPage);
  const auto standsAs = [&](int32_t x, int32_t y, int32_t width, int32_t height) {
    const std::optional<Geometry> geometry = session.GeometryOf(window);
    return geometry && geometry->X == x && geometry->Y == y && geometry->Width == width &&
           geometry->Height == height;
  };
  session.Run("xdotool windowactivate --sync " + window + " key F11");
  ASSERT_TRUE(WaitFor([&] { return standsAs(0, 0, 1920, 1200); }, Patience)) << "F11 did not fill the screen";
  // 1920 x 1200 holds the page with its title strip (640 x 368) three times
  // over, centred: the page itself from (0, 96), each pixel nine.
  Screenshot shot;
  int32_t ink = 0;
  WaitFor(
      [&] {
        shot = session.Shoot();
        ink = 0;
        for (int32_t y = 96; y < 96 + 352 * 3; ++y)
          for (int32_t x = 0; x < 560 * 3; ++x) {
            const uint8_t* pixel = shot.At(x, y);
            ink += pixel[0] < 120 && pixel[1] < 120 && pixel[2] < 120;
          }
        return ink == 8 * 16 * 16 * 9;
      },
      Patience);
  EXPECT_EQ(ink, 8 * 16 * 16 * 9) << "the page at scale 3\n" << PlayerErrors();
  for (const auto& [x, y] :
       {std::pair{0, 0}, std::pair{1919, 47}, std::pair{0, 1152}, std::pair{1919, 1199}}) {
    const uint8_t* pixel = shot.At(x, y);
    EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0) << "black around the page at " << x << "," << y;
  }

  session.Run("xdotool windowactivate --sync " + window + " key F11");
  EXPECT_TRUE(WaitFor([&] { return standsAs(Left, Top, 656, 384); }, Patience))
      << "F11 did not bring the window back where it stood";
}

}  // namespace
}  // namespace washi::desktop
