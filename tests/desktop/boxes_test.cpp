// The player's own message boxes: the invalid-opcode message, the error box
// of a failed start-up and of a failed turn.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

constexpr int32_t Left = 223;
constexpr int32_t Top = 65;

using BoxTest = PlayerTest;

// Keeps a screenshot of the box in the build folder, to look at the text.
void KeepScreenshot(const DesktopSession& session, const std::string& name) {
  session.Run("import -window root " + std::filesystem::current_path().string() + "/" + name);
}

TEST_F(BoxTest, InvalidOpcodeShowsItsMessageInAModalBox) {
  StartPlayer(WriteInvalidOpcode);
  const std::string box = WaitForBox();
  ASSERT_FALSE(box.empty()) << PlayerErrors();
  EXPECT_NE(PlayerErrors().find("無効命令発見1"), std::string::npos) << PlayerErrors();
  EXPECT_TRUE(WaitForActive(box)) << "the box takes the focus";
  KeepScreenshot(session, "invalid-opcode-box.png");
  // The page takes no press while the box is open: the close spot does
  // nothing.
  PointerTo(Left + 630, Top + 7);
  session.Run("xdotool click 1");
  EXPECT_FALSE(WaitForExit(player, 500)) << "the page took a press under a modal box";

  session.Run("xdotool windowactivate --sync " + box + " key Return");
  EXPECT_TRUE(WaitFor([&] { return WaitForBox(0).empty(); }, Patience)) << "the box closes with Return";
  session.Run("xdotool click 1");
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
}

TEST_F(BoxTest, MissingBlock0ShowsOneErrorBoxAndTheWindowStillCloses) {
  LaunchPlayer(gameDir);  // an empty game folder
  const std::string box = WaitForBox();
  ASSERT_FALSE(box.empty()) << PlayerErrors();
  EXPECT_NE(PlayerErrors().find("Block0.dat"), std::string::npos) << PlayerErrors();
  KeepScreenshot(session, "missing-block-box.png");
  session.Run("xdotool windowactivate --sync " + box + " key Return");
  window = WaitForWindow(656, 384);
  ASSERT_FALSE(window.empty()) << "the window shows after the box";
  Sleep(500);
  EXPECT_TRUE(WaitForBox(0).empty()) << "one box only";
  PointerTo(Left + 630, Top + 7);
  session.Run("xdotool click 1");
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
}

TEST_F(BoxTest, FailedTurnShowsTheErrorAndTheWindowKeepsDragging) {
  StartPlayer(WriteFailingTurn);
  const std::string box = WaitForBox();
  ASSERT_FALSE(box.empty()) << PlayerErrors();
  EXPECT_NE(PlayerErrors().find("Block9.dat"), std::string::npos) << PlayerErrors();
  session.Run("xdotool windowactivate --sync " + box + " key Return");
  ASSERT_TRUE(WaitFor([&] { return WaitForBox(0).empty(); }, Patience)) << "the box closes with Return";

  PointerTo(Left + 100, Top + 6);
  session.Run("xdotool mousedown 1");
  PointerTo(Left + 130, Top + 26);
  session.Run("xdotool mouseup 1");
  const Geometry geometry = WaitForPosition(Left + 30, Top + 20);
  EXPECT_EQ(geometry.X, Left + 30);
  EXPECT_EQ(geometry.Y, Top + 20);
  Sleep(500);
  EXPECT_TRUE(WaitForBox(0).empty()) << "the main loop stays ended: no second box";
}

}  // namespace
}  // namespace washi::desktop
