// The paper window on a real X server: where it opens, what it shows, and
// the desktop showing through the dog-ear and darkened in the shadow.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "player/artwork.h"
#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

using WindowTest = PlayerTest;

TEST_F(WindowTest, OpensAt223By65With656By384AndTheTitleStripAboveThePage) {
  StartPlayer(WriteStillPage);
  const std::optional<Geometry> geometry = session.GeometryOf(window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->X, Left);
  EXPECT_EQ(geometry->Y, Top);
  EXPECT_EQ(geometry->Width, 656);
  EXPECT_EQ(geometry->Height, 384);

  // The title strip is painted and the text fades in in the player's own
  // time.
  const IndexedBitmap image3 = MakeShading();
  int titleMismatches = 0;
  int paper = 0;
  int ink = 0;
  Screenshot shot;
  WaitFor(
      [&] {
        shot = session.Shoot();
        if (shot.Width == 0) return false;
        // Rows 0-15 are the title art, grey for grey.
        titleMismatches = 0;
        for (int32_t y = 0; y < 16; ++y)
          for (int32_t x = 1; x < 639; ++x) {
            const uint8_t* pixel = shot.At(Left + x, Top + y);
            const uint8_t grey = image3.Row(y)[x];
            titleMismatches += pixel[0] != grey || pixel[1] != grey || pixel[2] != grey;
          }
        // Row 16 on is the page: light paper, and the fixture's dark glyphs
        // on the first text line.
        paper = 0;
        ink = 0;
        for (int32_t x = 0; x < 590; ++x) {
          paper += shot.At(Left + x, Top + 16)[0] > 150;
          for (int32_t y = 16 + 106; y < 16 + 106 + 16; ++y) ink += shot.At(Left + x, Top + y)[0] < 100;
        }
        return titleMismatches == 0 && paper > 580 && ink > 8 * 16 * 8;
      },
      Patience);
  ASSERT_GT(shot.Width, 0);
  // Kept in the build folder, to look at.
  session.Run("import -window root " + std::filesystem::current_path().string() + "/paper-window.png");
  EXPECT_EQ(titleMismatches, 0);
  EXPECT_GT(paper, 580) << "row 16 is paper, not the title strip's lower frame";
  EXPECT_GT(ink, 8 * 16 * 8) << "the page's text shows at its place";
}

// The player reads the desktop beneath the strips and the dog-ear from the
// screen: through shared memory where the display offers it, through the
// socket where it does not.
class ShadowTest : public PlayerTest, public ::testing::WithParamInterface<bool> {
 protected:
  ShadowTest() {
    if (!GetParam()) session.SetServerOptions({"-extension", "MIT-SHM"});
  }
};

TEST_P(ShadowTest, DesktopShowsThroughTheDogEarAndDarkenedInTheShadow) {
  StartPlayer(WriteStillPage, "#30c060");
  const uint8_t root[3] = {0x30, 0xC0, 0x60};
  auto darkened = [&](const Screenshot& shot, int32_t x, int32_t y) {
    return ShowsShadowOf(shot, x, y, root);
  };
  const std::pair<int32_t, int32_t> kShadow[] = {{640, 200}, {647, 100}, {655, 367},
                                                 {300, 368}, {20, 375},  {650, 380}};
  const std::pair<int32_t, int32_t> kDogEar[] = {{597, 32}, {605, 40}, {620, 50}, {621, 63}};
  Screenshot shot;
  const bool settled = WaitFor(
      [&] {
        shot = session.Shoot();
        for (auto [x, y] : kShadow)
          if (!darkened(shot, x, y)) return false;
        for (auto [x, y] : kDogEar)
          if (!darkened(shot, x, y)) return false;
        return true;
      },
      Patience);
  EXPECT_TRUE(settled) << "after a refresh the strips and the dog-ear show the darkened desktop";
  // Around the dog-ear the page is paper, not desktop.
  EXPECT_FALSE(darkened(shot, 596, 32));
  EXPECT_FALSE(darkened(shot, 600, 64));
}

INSTANTIATE_TEST_SUITE_P(Display, ShadowTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "SharedMemory" : "NoSharedMemory";
                         });

TEST_F(WindowTest, WindowManagersCloseEndsTheProgram) {
  StartPlayer(WriteStillPage);
  // When this fails, how the player ended and what the window manager and
  // xdotool saw tell a close that came too early from one never sent.
  auto exitPath = [&](const std::string& sent) {
    std::ifstream log(session.Folder() + "/openbox.log");
    std::stringstream manager;
    manager << log.rdbuf();
    return "\nxdotool: " + sent + "\nplayer's standard error:\n" + PlayerErrors() +
           "\nwindow manager's log:\n" + manager.str();
  };
  const std::optional<int> early = WaitForExit(player, 0);
  ASSERT_FALSE(early) << "the player ended before Alt+F4 was sent, status " << *early << exitPath("not run");
  int sentStatus = -1;
  const std::string sent = session.Run(
      "sh -c 'xdotool windowactivate --sync " + window + " key --clearmodifiers alt+F4 2>&1'", &sentStatus);
  const std::string sentText = "status " + std::to_string(sentStatus) + ": " + sent;
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status) << "still running after the close request" << exitPath(sentText);
  EXPECT_EQ(*status, 0) << exitPath(sentText);
}

// As the close button does: the session ending, or Ctrl+C where it was
// started.
TEST_F(WindowTest, TerminateAndInterruptEndTheProgramAsItsCloseDoes) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    StartPlayer(WriteStillPage);
    ASSERT_EQ(::kill(player, signal), 0);
    const std::optional<int> status = WaitForExit(player, Patience);
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_EQ(*status, 0) << PlayerErrors();
  }
}

TEST(NoDisplay, ClearMessageNamingDisplayAndStatus1) {
  const std::string command = std::string("env -u DISPLAY ") + WASHI_EXECUTABLE + " play /tmp 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(out.find("DISPLAY"), std::string::npos) << out;
}

}  // namespace
}  // namespace washi::desktop
