// The pointer on a real X server: clicks through the shadow, dragging by the
// title strip, the close spot, and Escape.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

using PointerTest = PlayerTest;

// Waits until the window has its full shape again (the shadow is painted).
bool WaitForFullShape(const DesktopSession& session, const std::string& window, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    const std::string info = session.Run("xwininfo -shape -id " + window);
    // 656 x 384 when full, 640 x 368 when compact.
    if (info.find("shape extents:  656x384") != std::string::npos) return true;
    Sleep(100);
  }
  return false;
}

// A point of the right strip above the logo, where the shadow falls on the
// bare desktop.
constexpr int32_t StripX = 648;
constexpr int32_t StripY = 20;

// Waits until a capture has been taken and shows: the right strip holds the
// desktop's colour darkened. The full shape alone does not tell. The window
// opens with it and gives it up for the first refresh as soon as a tick
// finds the window active; a player slow to reach that tick looks settled to
// a test that checks only the shape, and the test's click then falls through
// the strip, cut out by the refresh, onto the window beneath.
bool WaitForShadowTaken(const DesktopSession& session, const uint8_t (&desktop)[3], int ms) {
  return WaitFor([&] { return ShowsShadowOf(session.Shoot(), StripX, StripY, desktop); }, ms);
}

TEST_F(PointerTest, ClickOnTheShadowActivatesTheWindowBeneath) {
  // A window of another program under the right shadow strip, taken in
  // hand by the window manager (xlogo does not name its process on its
  // window: it is found by its class).
  std::string logoWindow;
  for (int attempt = 0; attempt < 3 && logoWindow.empty(); ++attempt) {
    const pid_t logo =
        session.Spawn({"xlogo", "-geometry", "200x200+780+150"}, session.Folder() + "/xlogo.err");
    ASSERT_GT(logo, 0);
    for (int i = 0; i < 60 && logoWindow.empty(); ++i) {
      Sleep(50);
      std::string id = session.Run("xdotool search --onlyvisible --class xlogo");
      while (!id.empty() && id.back() == '\n') id.pop_back();
      if (!id.empty() && session.Run("xprop -id " + id + " WM_STATE").find("Normal") != std::string::npos)
        logoWindow = id;
    }
    if (logoWindow.empty()) kill(logo, SIGTERM);
  }
  ASSERT_FALSE(logoWindow.empty()) << "xlogo never came up under the window manager";
  StartPlayer(WriteStillPage, "#3366cc");
  const uint8_t desktop[3] = {0x33, 0x66, 0xCC};
  ASSERT_TRUE(WaitForShadowTaken(session, desktop, Patience)) << "the shadow was never taken";
  ASSERT_TRUE(WaitForActive(window));

  PointerTo(Left + StripX, Top + 200);  // the right strip, over the logo
  session.Run("xdotool click 1");
  EXPECT_TRUE(WaitForActive(logoWindow)) << "the logo under the shadow was not woken";
  // The press went through the player (which names the window it woke),
  // not past a hole in its shape. The name is a request of its own, which
  // may reach the server after the activation.
  std::string name;
  EXPECT_TRUE(WaitFor(
      [&] {
        name = session.NameOf(window);
        return name == logoWindow;
      },
      Patience))
      << "the player's name is \"" << name << "\", not the woken window's " << logoWindow;
}

TEST_F(PointerTest, TitleStripDragMovesTheWindowByThePointersMovement) {
  StartPlayer(WriteStillPage);
  PointerTo(Left + 200, Top + 6);
  session.Run("xdotool mousedown 1");
  Sleep(100);
  for (int step = 1; step <= 5; ++step) {
    PointerTo(Left + 200 + step * 12, Top + 6 + step * 7);
    Sleep(40);
  }
  session.Run("xdotool mouseup 1");
  const Geometry geometry = WaitForPosition(Left + 60, Top + 35);
  EXPECT_EQ(geometry.X, Left + 60);
  EXPECT_EQ(geometry.Y, Top + 35);
  // The release near the top brings the shadow back at the new place.
  EXPECT_TRUE(WaitForFullShape(session, window, Patience));
}

TEST_F(PointerTest, CloseSpotEndsTheProgramWithStatus0) {
  StartPlayer(WriteStillPage);
  PointerTo(Left + 630, Top + 7);
  session.Run("xdotool click 1");
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status) << "still running after the close spot";
  EXPECT_EQ(*status, 0) << PlayerErrors();
}

TEST_F(PointerTest, EscapeFreezesThePageWhileTheWindowKeepsWorking) {
  StartPlayer(WriteChangingPage);
  auto page = [&] {
    const Screenshot shot = session.Shoot();
    std::vector<uint8_t> pixels;
    for (int32_t y = Top + 16; y < Top + 368; ++y)
      pixels.insert(pixels.end(), shot.At(Left, y), shot.At(Left, y) + 560 * 3);
    return pixels;
  };
  // The page changes by itself.
  const std::vector<uint8_t> before = page();
  ASSERT_TRUE(WaitFor([&] { return page() != before; }, Patience)) << "the fixture's pages should take turns";

  // Escape is held until the page has stood still for longer than a page
  // lasts: the player polls the key every 60 ms, and a busy machine may let
  // a poll come late.
  session.Run("xdotool keydown Escape");
  const bool stoodStill = WaitFor(
      [&] {
        const std::vector<uint8_t> first = page();
        for (int i = 0; i < 4; ++i) {
          Sleep(150);
          if (page() != first) return false;
        }
        return true;
      },
      Patience);
  session.Run("xdotool keyup Escape");
  ASSERT_TRUE(stoodStill) << "the page kept changing while Escape was held";
  // Released, the key leaves the page frozen.
  const std::vector<uint8_t> frozen = page();
  for (int i = 0; i < 6; ++i) {
    Sleep(150);
    EXPECT_EQ(page(), frozen) << "the page changed after Escape";
  }
  // The window stays and still closes from its close spot.
  EXPECT_FALSE(WaitForExit(player, 100));
  PointerTo(Left + 630, Top + 7);
  session.Run("xdotool click 1");
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace washi::desktop
