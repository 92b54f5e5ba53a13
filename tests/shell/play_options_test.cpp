// The command line of `washi play`.

#include "shell/play_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_error.h"

namespace washi {
namespace {

PlayOptions Parse(std::vector<std::string> words) {
  // The pointers refer to the local copies in words, which outlive the ParsePlayOptions call.
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  return ParsePlayOptions(args);
}

TEST(PlayOptions, FoldersEndInASeparatorAndAreAbsolute) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "washi-play-options";
  std::filesystem::create_directories(dir / "save");
  // An --fps of 0 must be accepted, and a folder given without a trailing separator must come back
  // with one.
  const PlayOptions options = Parse({dir.string(), "--save-dir", (dir / "save").string(), "--fps", "0"});
  EXPECT_EQ(options.GameDir, dir.string() + "/");
  EXPECT_EQ(options.TempDir, (dir / "save").string() + "/");
  EXPECT_EQ(options.TurnsPerSecond, 0u);

  const std::filesystem::path here = std::filesystem::current_path();
  // A relative folder must be resolved against the current directory. The test changes into dir,
  // then restores the old directory before deleting it.
  std::filesystem::current_path(dir);
  EXPECT_EQ(Parse({"save/"}).GameDir, (dir / "save").string() + "/");
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
}

TEST(PlayOptions, DefaultsAreTheExecutablesFolderSixtyTurnsAndTheTemporaryDirectory) {
  const PlayOptions options = Parse({});
  EXPECT_EQ(options.TurnsPerSecond, 60u);
  EXPECT_EQ(options.GameDir.back(), '/');
  EXPECT_EQ(options.TempDir.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(options.GameDir));
}

TEST(PlayOptions, BadArgumentsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  // Each case must throw a CommandError whose message contains the offending word, or a
  // description for a second folder. Among them, --fps -1 and --fps 1001 are rejected as out of
  // range.
  const Case kCases[] = {
      {{"/no/such/folder"}, "/no/such/folder"},
      {{"--fps"}, "--fps"},
      {{"--fps", "abc"}, "abc"},
      {{"--fps", "-1"}, "-1"},
      {{"--fps", "1001"}, "1001"},
      {{"--save-dir", "/no/such/save"}, "/no/such/save"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"/tmp", "/"}, "more than one GAME_DIR"},
  };
  for (const Case& c : kCases) {
    try {
      Parse(c.args);
      // The failure message names only the first argument, which is enough to tell the cases
      // apart.
      ADD_FAILURE() << "accepted " << c.args[0];
    } catch (const cli::CommandError& error) {
      EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos) << error.what();
    }
  }
}

TEST(PlayOptions, HelpNeedsNoFolders) {
  // With --help, the parser must not check that the folder exists.
  EXPECT_TRUE(Parse({"--help", "/no/such/folder"}).Help);
}

}  // namespace
}  // namespace washi
