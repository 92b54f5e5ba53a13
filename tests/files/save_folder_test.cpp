// Where a game keeps its memo store by default: the game's own folder in the
// user's data directory, its missing folders made private to the user.

#include "files/save_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "files/file_error.h"
#include "tests/support/temp_directory.h"

namespace washi::files {
namespace {

using testing::TempDirectory;

// Each case gives a game folder, a data home and a home. The expected folder is the absolute data
// home, or home plus .local/share when the data home is unset, empty or relative, followed by
// washi/ and the game folder's last name, or "root" for "/".
TEST(GameSaveDir, IsTheGamesOwnFolderInTheDataDirectory) {
  struct Case {
    const char* what;
    std::string gameDir;
    const char* dataHome;
    const char* home;
    std::string expected;
  };
  const Case kCases[] = {
      {"XDG_DATA_HOME set", "/games/demo/", "/data", "/home/reader", "/data/washi/demo/"},
      {"XDG_DATA_HOME with its own slash", "/games/demo/", "/data/", "/home/reader", "/data/washi/demo/"},
      {"XDG_DATA_HOME unset", "/games/demo/", nullptr, "/home/reader",
       "/home/reader/.local/share/washi/demo/"},
      {"XDG_DATA_HOME empty", "/games/demo/", "", "/home/reader", "/home/reader/.local/share/washi/demo/"},
      {"XDG_DATA_HOME relative, to be ignored", "/games/demo/", "data", "/home/reader",
       "/home/reader/.local/share/washi/demo/"},
      {"a game named by its folder alone", "/x/y/夜の灯り/", "/data", nullptr, "/data/washi/夜の灯り/"},
      {"a game at the root", "/", "/data", nullptr, "/data/washi/root/"},
  };
  // value_or turns an empty result into "(none)", so a missing folder shows up as a mismatch
  // instead of a crash.
  for (const Case& c : kCases)
    EXPECT_EQ(GameSaveDir(c.gameDir, c.dataHome, c.home).value_or("(none)"), c.expected) << c.what;
}

class PrivateFolders : public TempDirectory {
 protected:
  // Only the permission and special bits are kept, so each folder's mode is compared exactly.
  mode_t Mode(const std::string& path) const {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
  }
};

TEST_F(PrivateFolders, MissingFoldersAreMadePrivateAndExistingOnesLeftAlone) {
  ::mkdir((dir + "share").c_str(), 0755);
  MakePrivateFolders(dir + "share/washi/demo/");
  EXPECT_EQ(Mode(dir + "share"), 0755u) << "already there: left as it was";
  EXPECT_EQ(Mode(dir + "share/washi"), 0700u);
  EXPECT_EQ(Mode(dir + "share/washi/demo"), 0700u);
  // A second call on folders that all exist must not throw.
  MakePrivateFolders(dir + "share/washi/demo/");  // all there: nothing to do
}

TEST_F(PrivateFolders, AFileInTheWayIsNamed) {
  Put("washi", {1});
  try {
    MakePrivateFolders(dir + "washi/demo/");
    ADD_FAILURE() << "made a folder through a file";
  } catch (const FileError& error) {
    // The error names the file that blocks the path, not the full folder asked for.
    EXPECT_EQ(error.Path(), dir + "washi");
  }
}

}  // namespace
}  // namespace washi::files
