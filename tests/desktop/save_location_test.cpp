// The memo store on a real X server: without --save-dir it lands in the
// game's own private folder under XDG_DATA_HOME.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

using SaveLocationTest = PlayerTest;

TEST_F(SaveLocationTest, ASaveLandsInTheGamesFolderUnderXdgDataHome) {
  WriteSavingPage(gameDir);
  const std::string data = session.Folder() + "/data";
  LaunchPlayer(gameDir, {}, {"XDG_DATA_HOME=" + data});
  const std::string saveFile = data + "/washi/game/ユーザー情報.ico";
  WaitFor([&] { return std::filesystem::exists(saveFile); }, Patience);
  ASSERT_TRUE(std::filesystem::exists(saveFile)) << PlayerErrors();
  EXPECT_EQ(std::filesystem::file_size(saveFile), 16384u);
  struct stat status {};
  ASSERT_EQ(::stat((data + "/washi/game").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u) << "the game's folder is private";
  EXPECT_FALSE(std::filesystem::exists(session.Folder() + "/ユーザー情報.ico"));
}

}  // namespace
}  // namespace washi::desktop
