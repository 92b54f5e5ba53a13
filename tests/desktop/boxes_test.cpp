// The player's own message boxes: the invalid-opcode message, the error box
// of a failed start-up and of a failed turn.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

using BoxTest = PlayerTest;

// Keeps a screenshot of the box in the build folder, to look at the text.
void KeepScreenshot(const DesktopSession& session, const std::string& name) {
  // Captures the whole root window with ImageMagick's import into the current working folder.
  session.Run("import -window root " + std::filesystem::current_path().string() + "/" + name);
}

TEST_F(BoxTest, InvalidOpcodeShowsItsMessageInAModalBox) {
  StartPlayer(WriteInvalidOpcode);
  const std::string box = WaitForBox();
  ASSERT_FALSE(box.empty()) << PlayerErrors();
  EXPECT_NE(PlayerErrors().find("無効命令発見1\nblock 0 (" + gameDir + "/Block/DIV0/Block0.dat), offset "),
            std::string::npos)
      << "the notice, then the file and the offset\n"
      << PlayerErrors();
  EXPECT_TRUE(WaitForActive(box)) << "the box takes the focus";
  KeepScreenshot(session, "invalid-opcode-box.png");
  // The page takes no press while the box is open: the close spot does
  // nothing.
  PointerTo(Left + 630, Top + 7);
  session.Run("xdotool click 1");
  // Still running after half a second means the click under the box was not taken.
  EXPECT_FALSE(WaitForExit(player, 500)) << "the page took a press under a modal box";

  session.Run("xdotool windowactivate --sync " + box + " key Return");
  // WaitForBox(0) is polled until no box is found, so the click below reaches the page.
  EXPECT_TRUE(WaitFor([&] { return WaitForBox(0).empty(); }, Patience)) << "the box closes with Return";
  session.Run("xdotool click 1");
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status);
  // Status 1 marks a run that stopped on an error, as opposed to 2 for a folder that cannot be
  // opened.
  EXPECT_EQ(*status, 1) << "a game that stopped on damaged data has failed";
}

TEST_F(BoxTest, FolderThatIsNotAGameShowsOneBoxThenEndsWithStatus1) {
  // The fixture's folder holds nothing here, so Block0.dat cannot be opened.
  LaunchPlayer(gameDir);  // an empty game folder
  const std::string box = WaitForBox();
  ASSERT_FALSE(box.empty()) << PlayerErrors();
  EXPECT_NE(PlayerErrors().find("Block0.dat は開けません"), std::string::npos) << PlayerErrors();
  EXPECT_NE(PlayerErrors().find("The folder " + gameDir + "/ is not a game folder"), std::string::npos)
      << PlayerErrors();
  KeepScreenshot(session, "not-a-game-box.png");
  // 656 by 384 is the paper window; none may be shown behind the start-up box.
  EXPECT_TRUE(WaitForWindow(656, 384, 0).empty()) << "no paper window behind the box";
  EXPECT_FALSE(WaitForExit(player, 300)) << "the box waits for the reader";
  session.Run("xdotool windowactivate --sync " + box + " key Return");
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status) << "still running after the box closed";
  EXPECT_EQ(*status, 1);
}

TEST_F(BoxTest, SceneSourceFolderSaysToBuildItFirst) {
  // A scene source file in place of built blocks makes the message point to washi build.
  std::ofstream(gameDir + "/block0.txt") << "はじめの頁。\n";
  LaunchPlayer(gameDir);
  const std::string box = WaitForBox();
  ASSERT_FALSE(box.empty()) << PlayerErrors();
  EXPECT_NE(PlayerErrors().find("build it first with 'washi build " + gameDir + "/ -o GAME_DIR'"),
            std::string::npos)
      << PlayerErrors();
  session.Run("xdotool windowactivate --sync " + box + " key Return");
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 1);
}

TEST_F(BoxTest, FailedTurnShowsTheErrorAndTheWindowKeepsDragging) {
  StartPlayer(WriteFailingTurn);
  const std::string box = WaitForBox();
  ASSERT_FALSE(box.empty()) << PlayerErrors();
  EXPECT_NE(PlayerErrors().find("Block9.dat"), std::string::npos) << PlayerErrors();
  session.Run("xdotool windowactivate --sync " + box + " key Return");
  ASSERT_TRUE(WaitFor([&] { return WaitForBox(0).empty(); }, Patience)) << "the box closes with Return";

  // Pressing at (100, 6) and releasing at (130, 26) drags the window 30 right and 20 down.
  PointerTo(Left + 100, Top + 6);
  session.Run("xdotool mousedown 1");
  PointerTo(Left + 130, Top + 26);
  session.Run("xdotool mouseup 1");
  const Geometry geometry = WaitForPosition(Left + 30, Top + 20);
  EXPECT_EQ(geometry.X, Left + 30);
  EXPECT_EQ(geometry.Y, Top + 20);
  Sleep(500);
  // The half-second wait gives a second box time to appear if the failed turn were run again.
  EXPECT_TRUE(WaitForBox(0).empty()) << "the main loop stays ended: no second box";

  // The close spot moves with the window, so it is offset by the same 30 and 20.
  PointerTo(Left + 30 + 630, Top + 20 + 7);
  session.Run("xdotool click 1");
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status) << "the close spot still ends the program";
  EXPECT_EQ(*status, 1) << "the run ended on an error";
}

TEST_F(BoxTest, DamagedSceneDataIsShownOnceAndEndsWithStatus1) {
  StartPlayer(WriteDamagedPage);
  const std::string box = WaitForBox();
  ASSERT_FALSE(box.empty()) << "the reader is told why the page stopped\n" << PlayerErrors();
  EXPECT_NE(PlayerErrors().find("block 0 (" + gameDir + "/Block/DIV0/Block0.dat), offset"), std::string::npos)
      << PlayerErrors();
  EXPECT_NE(PlayerErrors().find("the scene stops here"), std::string::npos) << PlayerErrors();
  KeepScreenshot(session, "scene-stop-box.png");
  session.Run("xdotool windowactivate --sync " + box + " key Return");
  // Only the waiting matters here; the check for a second box follows after a further half second.
  WaitFor([&] { return WaitForBox(0).empty(); }, Patience);
  Sleep(500);
  EXPECT_TRUE(WaitForBox(0).empty()) << "once";
  PointerTo(Left + 630, Top + 7);
  session.Run("xdotool click 1");
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 1);
}

// A path that does not exist ends with status 2 and opens no box at all.
TEST_F(BoxTest, AFolderThatDoesNotExistIsNamedWithStatus2) {
  LaunchPlayer(gameDir + "/nowhere");
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 2);
  EXPECT_NE(PlayerErrors().find("'" + gameDir + "/nowhere' is not a folder that can be opened"),
            std::string::npos)
      << PlayerErrors();
  EXPECT_TRUE(WaitForBox(0).empty());
}

}  // namespace
}  // namespace washi::desktop
