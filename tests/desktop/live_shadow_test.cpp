// The live shadow on a real X server with a compositing manager: the
// window has an alpha channel, the strips and the dog-ear darken whatever
// lies behind them at every moment, and the page is what the capture path
// shows.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "player/artwork.h"
#include "player/dog_ear.h"
#include "player/form.h"
#include "player/window_geometry.h"
#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

struct CompositingManager {
  const char* name;
  std::vector<std::string> argv;
};

class LiveShadowTest : public PlayerTest, public ::testing::WithParamInterface<CompositingManager> {
 protected:
  // Starts the compositor and waits until it has made the window it owns
  // _NET_WM_CM_S0 with; false when it is not installed.
  bool StartCompositor() {
    const CompositingManager& compositor = GetParam();
    if (session.Run("command -v " + compositor.argv[0]).empty()) return false;
    session.Spawn(compositor.argv, session.Folder() + "/compositor.log");
    const bool up = WaitFor(
        [&] {
          return session.Run("xwininfo -root -children").find("\"" + std::string(compositor.name) + "\"") !=
                 std::string::npos;
        },
        Patience);
    // It claims the selection just after making that window.
    Sleep(200);
    return up;
  }
  // A window of one colour, `colour` ("#rrggbb"), with its client area at
  // (x, y); its id.
  std::string Sheet(const std::string& colour, int32_t x, int32_t y) {
    session.Spawn({"xlogo", "-geometry", "300x300+" + std::to_string(x) + "+" + std::to_string(y), "-bg",
                   colour, "-fg", colour},
                  session.Folder() + "/xlogo.err");
    std::string id;
    WaitFor(
        [&] {
          id = session.Run("xdotool search --onlyvisible --class xlogo");
          while (!id.empty() && id.back() == '\n') id.pop_back();
          return !id.empty() && id.find('\n') == std::string::npos;
        },
        Patience);
    return id;
  }
};

// Whether window pixel (x, y) of the player shows the screen's colour
// behind it, `behind`, darkened as the shadow darkens it, within one step.
bool DarkensBehind(const Screenshot& shot, int32_t x, int32_t y, const uint8_t* behind) {
  static const IndexedBitmap shading = MakeShading();
  const uint8_t m = shading.Row(y)[x];
  const uint8_t* pixel = shot.At(StartPosition.X + x, StartPosition.Y + y);
  for (int channel = 0; channel < 3; ++channel)
    if (std::abs(pixel[channel] - Darken(behind[channel], m)) > 1) return false;
  return true;
}

TEST_P(LiveShadowTest, TheShadowFollowsWhatLiesBehindItWithoutACapture) {
  if (!StartCompositor()) GTEST_SKIP() << GetParam().name << " is not installed";
  // A red sheet behind the right strip and the dog-ear, made first so that
  // the player comes up above it.
  const std::string sheet = Sheet("#ff0000", StartPosition.X + 560, StartPosition.Y - 30);
  ASSERT_FALSE(sheet.empty());
  StartPlayer(WriteStillPage);
  EXPECT_NE(session.Run("xwininfo -id " + window).find("Depth: 32"), std::string::npos)
      << "no window with an alpha channel under " << GetParam().name;

  // Points of the right strip and of the dog-ear (one near its fold, one
  // in the open) over the sheet, and of the bottom strip over the desktop.
  const int32_t stripX = 648, stripY = 150;
  const int32_t foldX = 617, foldY = 61;
  const int32_t holeX = 600, holeY = 36;
  ASSERT_TRUE(InDogEar(foldX, foldY) && InDogEar(holeX, holeY));
  const uint8_t red[3] = {255, 0, 0};
  Screenshot shot;
  EXPECT_TRUE(WaitFor(
      [&] {
        shot = session.Shoot();
        return DarkensBehind(shot, stripX, stripY, red) && DarkensBehind(shot, foldX, foldY, red) &&
               DarkensBehind(shot, holeX, holeY, red);
      },
      Patience))
      << "the shadow does not darken the red sheet behind it";
  const uint8_t* bare = shot.At(5, 5);  // the desktop as the compositor paints it
  const uint8_t desktop[3] = {bare[0], bare[1], bare[2]};
  EXPECT_TRUE(DarkensBehind(shot, 300, 375, desktop)) << "the bottom strip over the desktop";

  // The sheet goes away: behind the strip and the dog-ear lies the desktop
  // now, at once, while the player neither moves nor is activated again.
  session.Run("xdotool windowmove " + sheet + " 1000 500");
  EXPECT_TRUE(WaitFor(
      [&] {
        shot = session.Shoot();
        return DarkensBehind(shot, stripX, stripY, desktop) && DarkensBehind(shot, foldX, foldY, desktop) &&
               DarkensBehind(shot, holeX, holeY, desktop);
      },
      Patience))
      << "the shadow still shows the sheet that went away";

  // The page and the title strip are what the capture path shows, once
  // the page is whole and still.
  shot = WaitForPage(
      [](const Screenshot& s) { return InkOnPage(s, StartPosition.X, StartPosition.Y) == 8 * 16 * 16; });
  ASSERT_EQ(InkOnPage(shot, StartPosition.X, StartPosition.Y), 8 * 16 * 16);
  const std::vector<uint8_t> livePage = PagePixels(shot, StartPosition.X, StartPosition.Y);
  std::vector<uint8_t> liveTitle;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 1; x < 639; ++x)
      liveTitle.insert(liveTitle.end(), shot.At(StartPosition.X + x, StartPosition.Y + y),
                       shot.At(StartPosition.X + x, StartPosition.Y + y) + 3);
  kill(player, SIGTERM);
  WaitForExit(player, Patience);
  LaunchPlayer(gameDir, {"--shadow", "capture"});
  window = WaitForWindow(656, 384);
  ASSERT_FALSE(window.empty()) << PlayerErrors();
  EXPECT_EQ(session.Run("xwininfo -id " + window).find("Depth: 32"), std::string::npos);
  const Screenshot captured = WaitForPage(
      [&](const Screenshot& s) { return PagePixels(s, StartPosition.X, StartPosition.Y) == livePage; });
  EXPECT_TRUE(PagePixels(captured, StartPosition.X, StartPosition.Y) == livePage)
      << "the page differs between the two paths";
  std::vector<uint8_t> capturedTitle;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 1; x < 639; ++x)
      capturedTitle.insert(capturedTitle.end(), captured.At(StartPosition.X + x, StartPosition.Y + y),
                           captured.At(StartPosition.X + x, StartPosition.Y + y) + 3);
  EXPECT_TRUE(capturedTitle == liveTitle) << "the title strip differs between the two paths";
}

INSTANTIATE_TEST_SUITE_P(Compositors, LiveShadowTest,
                         ::testing::Values(CompositingManager{"picom", {"picom", "--backend", "xrender"}},
                                           CompositingManager{"xcompmgr", {"xcompmgr"}}),
                         [](const ::testing::TestParamInfo<CompositingManager>& param) {
                           return std::string(param.param.name);
                         });

// A Wayland session: weston's headless back end with XWayland, whose window
// manager is the compositor. Nothing behind the window can be moved there
// from outside, so the shadow is checked over the background alone.
TEST(LiveShadowUnderXWayland, TheShadowAndTheDogEarDarkenTheWaylandDesktop) {
  DesktopSession session;
  std::string whyNot;
  switch (session.StartWayland("0xff3366cc", whyNot)) {
    case DesktopSession::Started::Ready:
      break;
    case DesktopSession::Started::ToolMissing:
      GTEST_SKIP() << "no Wayland session to test on: " << whyNot;
    case DesktopSession::Started::Failed:
      FAIL() << "the Wayland session did not start: " << whyNot;
  }
  const std::string gameDir = session.Folder() + "/game";
  std::filesystem::create_directories(gameDir);
  WriteStillPage(gameDir);
  const std::string errFile = session.Folder() + "/washi.err";
  const pid_t player =
      session.Spawn({WASHI_EXECUTABLE, "play", gameDir, "--save-dir", session.Folder()}, errFile);
  ASSERT_GT(player, 0);
  std::string window;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const auto& [id, geometry] : session.WindowsOf(player))
          if (geometry.Width == 656 && geometry.Height == 384) window = id;
        return !window.empty();
      },
      Patience))
      << "no paper window under XWayland";
  EXPECT_NE(session.Run("xwininfo -id " + window).find("Depth: 32"), std::string::npos);
  // Where the window's pixels lie on the screen, asked again with each
  // shot: weston frames its X windows once they show (and xdotool reports
  // the frame's corner).
  Geometry at;
  const auto locate = [&] {
    const std::string info = session.Run("xwininfo -id " + window);
    const size_t left = info.find("Absolute upper-left X:");
    const size_t top = info.find("Absolute upper-left Y:");
    if (left == std::string::npos || top == std::string::npos) return false;
    at = Geometry{std::atoi(info.c_str() + left + 22), std::atoi(info.c_str() + top + 22), 656, 384};
    return true;
  };
  const uint8_t blue[3] = {0x33, 0x66, 0xCC};
  const auto darkens = [&](const Screenshot& shot, int32_t x, int32_t y) {
    static const IndexedBitmap shading = MakeShading();
    const uint8_t m = shading.Row(y)[x];
    if (at.X + x < 0 || at.Y + y < 0 || at.X + x >= shot.Width || at.Y + y >= shot.Height) return false;
    const uint8_t* pixel = shot.At(at.X + x, at.Y + y);
    for (int channel = 0; channel < 3; ++channel)
      if (std::abs(pixel[channel] - Darken(blue[channel], m)) > 1) return false;
    return true;
  };
  Screenshot shot;
  std::string seen;
  EXPECT_TRUE(WaitFor(
      [&] {
        if (!locate()) return false;
        shot = session.Shoot();
        if (shot.Width == 0) return false;
        const int32_t ink = InkOnPage(shot, at.X, at.Y);
        seen = "window at " + std::to_string(at.X) + "," + std::to_string(at.Y) +
               "; right strip, bottom strip, " +
               "fold, hole darken the desktop: " + std::to_string(darkens(shot, 648, 150)) +
               std::to_string(darkens(shot, 300, 375)) + std::to_string(darkens(shot, 617, 61)) +
               std::to_string(darkens(shot, 600, 36)) + "; ink " + std::to_string(ink);
        return darkens(shot, 648, 150) && darkens(shot, 300, 375) && darkens(shot, 617, 61) &&
               darkens(shot, 600, 36) && ink == 8 * 16 * 16;
      },
      Patience))
      << "the strips, the dog-ear or the page are not what they should be over the Wayland desktop: " << seen;
}

}  // namespace
}  // namespace washi::desktop
