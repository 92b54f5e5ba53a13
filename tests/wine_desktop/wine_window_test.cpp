// washi.exe's window under Wine on a real X server: where it opens, the
// drag and the close spot, the shadow and the dog-ear over the desktop and a
// press on the shadow, Escape, and a message box in Japanese. The Windows
// build's tests run this program (see tests/windows); it starts washi.exe
// through washi-under-wine.sh.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

class WineWindowTest : public PlayerTest {
 protected:
  void SetUp() override {
    for (const char* name : {"WASHI_WINDOWS_EXE", "WASHI_WINE_DESKTOP_PREFIX"})
      if (std::getenv(name) == nullptr) GTEST_FAIL() << name << " must name what to test (see tests/windows)";
    PlayerTest::SetUp();
  }

  // Keeps a screenshot in the build folder, to look at.
  void KeepScreenshot(const std::string& name) const {
    session.Run("import -window root " + std::filesystem::current_path().string() + "/" + name);
  }

  // Presses and releases the left button at a screen point.
  void ClickAt(int32_t x, int32_t y) {
    PointerTo(x, y);
    session.Run("xdotool click 1");
  }
};

TEST_F(WineWindowTest, OpensAt223By65With656By384ShowsThePageDragsAndClosesAtTheCloseSpot) {
  StartPlayer(WriteStillPage);
  const std::optional<Geometry> geometry = session.GeometryOf(window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->X, Left);
  EXPECT_EQ(geometry->Y, Top);
  EXPECT_EQ(geometry->Width, 656);
  EXPECT_EQ(geometry->Height, 384);
  // The fixture's glyphs on the first text line, dark on the paper.
  const Screenshot shot =
      WaitForPage([](const Screenshot& s) { return InkOnPage(s, Left, Top) > 8 * 16 * 8; });
  KeepScreenshot("wine-paper-window.png");
  EXPECT_GT(InkOnPage(shot, Left, Top), 8 * 16 * 8) << PlayerErrors();

  // The title strip drags the window.
  PointerTo(Left + 100, Top + 6);
  session.Run("xdotool mousedown 1");
  PointerTo(Left + 130, Top + 26);
  session.Run("xdotool mouseup 1");
  const Geometry moved = WaitForPosition(Left + 30, Top + 20);
  EXPECT_EQ(moved.X, Left + 30);
  EXPECT_EQ(moved.Y, Top + 20);

  ClickAt(moved.X + 630, moved.Y + 7);
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status) << "still running after a press on the close spot";
  EXPECT_EQ(*status, 0) << PlayerErrors();
}

TEST_F(WineWindowTest, ShadowShowsTheDesktopDarkenedAndAPressOnItWakesTheWindowBeneath) {
  StartPlayer(WriteStillPage, "#3366cc");
  const uint8_t root[3] = {0x33, 0x66, 0xCC};
  // Another Windows program's window under the right strip: Wine knows
  // only its own windows, so an X program's would not be found beneath.
  const pid_t notepad = session.Spawn(
      {"wine", "notepad"}, session.Folder() + "/notepad.err", true,
      {"WINEPREFIX=" + std::string(std::getenv("WASHI_WINE_DESKTOP_PREFIX")), "WINEDEBUG=-all"});
  ASSERT_GT(notepad, 0);
  // Wine hands the program to a process of its own: its window is found by
  // its title.
  std::string other;
  ASSERT_TRUE(WaitFor(
      [&] {
        other = session.Run("xdotool search --onlyvisible --name Notepad");
        while (!other.empty() && other.back() == '\n') other.pop_back();
        return !other.empty() && other.find('\n') == std::string::npos;
      },
      Patience))
      << "notepad never came up";
  session.Run("xdotool windowmove --sync " + other + " 780 150 windowsize --sync " + other + " 200 200");
  session.Run("xdotool windowactivate --sync " + window);
  // The strips and the dog-ear show the desktop darkened, wherever notepad
  // (screen 776-984 x 127-354 with its frame) is not beneath them.
  const std::pair<int32_t, int32_t> kDarkened[] = {{640, 320}, {647, 40}, {655, 367}, {300, 368}, {20, 375},
                                                   {650, 380}, {597, 32}, {605, 40},  {620, 50},  {621, 58}};
  Screenshot shot;
  const bool settled = WaitFor(
      [&] {
        shot = session.Shoot();
        for (auto [x, y] : kDarkened)
          if (!ShowsShadowOf(shot, x, y, root)) return false;
        return true;
      },
      Patience);
  KeepScreenshot("wine-shadow.png");
  ASSERT_TRUE(settled) << "the shadow is taken once the form is active\n" << PlayerErrors();
  // Around the dog-ear the page is paper, not desktop.
  EXPECT_FALSE(ShowsShadowOf(shot, 596, 32, root));
  EXPECT_FALSE(ShowsShadowOf(shot, 600, 64, root));

  // Over the bare desktop there is no window to wake: the press changes
  // nothing.
  ClickAt(Left + 648, Top + 20);
  Sleep(500);
  EXPECT_EQ(session.NameOf(window), "washi");
  EXPECT_TRUE(ShowsShadowOf(session.Shoot(), 648, 20, root)) << "the form keeps its strips";

  // The strip at x 648 lies over notepad (screen x 871) from y 150 on. The
  // press hands notepad the foreground and names it in the form's caption,
  // the one trace of it outside. Wine 8 keeps the foreground to itself and
  // does not ask the window manager to activate the X window, so X's active
  // window is not asked for here.
  ClickAt(Left + 648, Top + 200);
  EXPECT_TRUE(WaitFor([&] { return session.NameOf(window) != "washi"; }, Patience))
      << "the press found the window beneath";
  const std::string caption = session.NameOf(window);
  EXPECT_FALSE(caption.empty());
  EXPECT_EQ(caption.find_first_not_of("0123456789"), std::string::npos) << caption;
  // No longer in front, the form gives up its strips: the desktop shows
  // there as it is, not darkened.
  const bool plain = WaitFor(
      [&] {
        shot = session.Shoot();
        const uint8_t* pixel = shot.At(Left + 648, Top + 20);
        return pixel[0] == root[0] && pixel[1] == root[1] && pixel[2] == root[2];
      },
      Patience);
  KeepScreenshot("wine-inactive.png");
  EXPECT_TRUE(plain) << "the cut-out strip shows the desktop itself";
}

TEST_F(WineWindowTest, EscapeHeldFreezesThePageAndTheCloseSpotStillWorks) {
  StartPlayer(WriteChangingPage);
  auto page = [&] { return PagePixels(session.Shoot(), Left, Top); };
  const std::vector<uint8_t> before = page();
  ASSERT_TRUE(WaitFor([&] { return page() != before; }, Patience)) << "the fixture's pages take turns";
  // Held, not tapped: the key is polled every 60 ms.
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
  const std::vector<uint8_t> frozen = page();
  Sleep(600);
  EXPECT_EQ(page(), frozen) << "released, the key leaves the page frozen";
  ClickAt(Left + 630, Top + 7);
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status) << "the close spot ends a frozen page";
  EXPECT_EQ(*status, 0) << PlayerErrors();
}

TEST_F(WineWindowTest, JapaneseMessageShowsInABoxModalForThePage) {
  StartPlayer(WriteInvalidOpcode);
  const std::string box = WaitForBox();
  ASSERT_FALSE(box.empty()) << PlayerErrors();
  EXPECT_NE(PlayerErrors().find("無効命令発見1\nblock 0 ("), std::string::npos)
      << "the notice, then the file and the offset\n"
      << PlayerErrors();
  EXPECT_TRUE(WaitForActive(box)) << "the box takes the focus";
  // Wait for the text to be drawn before the picture is kept.
  Sleep(500);
  KeepScreenshot("wine-message-box.png");
  // The page takes no press while the box is open.
  ClickAt(Left + 630, Top + 7);
  EXPECT_FALSE(WaitForExit(player, 500)) << "the page took a press under a modal box";

  session.Run("xdotool windowactivate --sync " + box + " key Return");
  EXPECT_TRUE(WaitFor([&] { return WaitForBox(0).empty(); }, Patience)) << "the box closes with Return";
  // The pointer is there already (a move to where it is would wait for a
  // move that never comes).
  session.Run("xdotool click 1");
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status) << "the close spot works again once the box is answered";
  EXPECT_EQ(*status, 1) << "a game that stopped on damaged data has failed\n" << PlayerErrors();
}

}  // namespace
}  // namespace washi::desktop
