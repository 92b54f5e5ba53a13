// Where a game keeps its memo store: a folder of its own in the user's data
// directory unless --save-dir names one, made private when the game first
// saves, with the same file and the same bytes as ever.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_error.h"
#include "engine/engine_error.h"
#include "files/file_error.h"
#include "files/file_host.h"
#include "files/save_file.h"
#include "app/play_options.h"
#include "player/player_host.h"
#include "tests/support/temp_directory.h"
#include "tests/player/fake_platform.h"
#include "tests/support/fake_media_player.h"

namespace washi::testing {
namespace {

// Adds a permission reader to TempDirectory. The tests use its `dir` path, which ends in '/', and
// its Put and Contents helpers.
class SaveLocation : public TempDirectory {
 protected:
  mode_t Mode(const std::string& path) const {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so 0700
    // compares exactly. A failed stat is reported and returns 0, because `status` starts zeroed.
    return status.st_mode & 07777;
  }
};

// The default save folder is XDG_DATA_HOME/washi/ followed by the game folder's own name, kept as
// given even when it is not ASCII. Parsing only computes this path.
TEST_F(SaveLocation, PlayOptionsTakeTheDataDirectoryUnlessASaveFolderIsNamed) {
  const std::string game = dir + "夜の灯り";
  ::mkdir(game.c_str(), 0755);
  ::setenv("XDG_DATA_HOME", (dir + "data").c_str(), 1);
  std::vector<std::string> words = {game};
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  const PlayOptions byDefault = ParsePlayOptions(args);
  EXPECT_EQ(byDefault.TempDir, dir + "data/washi/夜の灯り/");
  EXPECT_TRUE(byDefault.SaveDirIsDefault);
  EXPECT_FALSE(std::filesystem::exists(dir + "data")) << "made only when the game first saves";

  words = {game, "--save-dir", dir};
  args.clear();
  for (std::string& word : words) args.push_back(word.data());
  const PlayOptions named = ParsePlayOptions(args);
  // A named --save-dir is returned as given, since it already ends in '/', and SaveDirIsDefault is
  // cleared.
  EXPECT_EQ(named.TempDir, dir);
  EXPECT_FALSE(named.SaveDirIsDefault);
  ::unsetenv("XDG_DATA_HOME");
}

// Only the presence of these phrases in the help text is checked, not its layout.
TEST_F(SaveLocation, PlayHelpSaysWhereTheMemoStoreIsKept) {
  const std::string usage = PlayUsageText();
  EXPECT_NE(usage.find("$XDG_DATA_HOME/washi/<name of GAME_DIR>/"), std::string::npos);
  EXPECT_NE(usage.find("~/.local/share/washi/"), std::string::npos);
  EXPECT_NE(usage.find("--save-dir DIR"), std::string::npos);
}

// The player's host on a fake platform.
struct LocationHostParts {
  // Declaration order matters: application is built from platform and tracks from media, so those
  // members must come first.
  FakePlatform platform;
  Application application{platform};
  FakeMediaPlayer media;
  TrackPlayer tracks{media, "/game/"};
};

TEST_F(SaveLocation, TheFirstSaveMakesTheFolderAndWritesTheSameFileAsEver) {
  uint8_t memos[MemoStoreSize];
  // i * 7 is truncated to a byte, so index 37 gives 259 and stores 3. The repeating pattern makes
  // any misplaced byte change the file.
  for (uint32_t i = 0; i < MemoStoreSize; ++i) memos[i] = static_cast<uint8_t>(i * 7);
  LocationHostParts parts;
  const std::string saves = dir + "data/washi/demo/";
  PlayerHost host(dir, saves, washi::SaveFolder::MadeOnSave, parts.tracks, parts.application);
  uint8_t none[MemoStoreSize] = {};
  // With SaveFolder::MadeOnSave no folder exists before the first write. Reading then reports "no
  // save file" instead of throwing.
  EXPECT_FALSE(host.ReadSaveFile(none)) << "no folder yet: no save file";
  host.WriteSaveFile(memos);
  // The single write created both the missing data folder and the save folder below it, each with
  // mode 0700.
  EXPECT_EQ(Mode(dir + "data"), 0700u);
  EXPECT_EQ(Mode(saves), 0700u);

  // The bytes are those the file services write to any folder.
  files::WriteSaveFile(dir, memos);
  // files::WriteSaveFile writes the same memos into `dir` as a reference. The host's file must
  // match it byte for byte and be 16384 bytes long.
  EXPECT_EQ(Contents(files::SaveFilePath(saves)), Contents(files::SaveFilePath(dir)));
  EXPECT_EQ(Contents(files::SaveFilePath(saves)).size(), 16384u);
}

TEST_F(SaveLocation, AFolderThatCannotBeMadeFailsTheSaveNamingIt) {
  // A plain file named data stands where a folder must be made, so creating the save folder has to
  // fail.
  Put("data", {1});
  LocationHostParts parts;
  PlayerHost host(dir, dir + "data/washi/demo/", washi::SaveFolder::MadeOnSave, parts.tracks,
                  parts.application);
  uint8_t memos[MemoStoreSize] = {};
  try {
    host.WriteSaveFile(memos);
    ADD_FAILURE() << "saved through a file";
  } catch (const EngineError& error) {
    // The message must carry both the save file's name and the path that could not be made.
    const std::string text = error.what();
    EXPECT_NE(text.find("ユーザー情報.ico に書き込めません"), std::string::npos) << text;
    EXPECT_NE(text.find(dir + "data"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace washi::testing
