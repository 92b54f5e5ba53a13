// The command line of `washi play`.

#include "app/play_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/command_error.h"

namespace washi {
namespace {

// The words are taken by value so the strings the pointers point into stay alive until
// ParsePlayOptions returns. The list holds exactly the given words, with no program name and no
// trailing null pointer.
PlayOptions Parse(std::vector<std::string> words) {
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  return ParsePlayOptions(args);
}

// Covers both an absolute folder and a relative one, and each must come back with a single
// trailing '/'. --fps 0 is accepted and kept as zero, while -1 and 1001 are rejected in
// BadArgumentsAreNamed.
TEST(PlayOptions, FoldersEndInASeparatorAndAreAbsolute) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "washi-play-options";
  std::filesystem::create_directories(dir / "save");
  const PlayOptions options = Parse({dir.string(), "--save-dir", (dir / "save").string(), "--fps", "0"});
  EXPECT_EQ(options.GameDir, dir.string() + "/");
  EXPECT_EQ(options.TempDir, (dir / "save").string() + "/");
  EXPECT_EQ(options.TurnsPerSecond, 0u);

  // The working directory belongs to the whole process, so it is moved back before the folder is
  // removed. A failed EXPECT does not leave the test, so the restore still runs after one.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // Run from inside `dir`, the relative "save/" must resolve to the absolute save folder.
  EXPECT_EQ(Parse({"save/"}).GameDir, (dir / "save").string() + "/");
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
}

// With no words, the game folder comes from DefaultGameDir. Only its existence and the trailing
// slashes are checked, because the folder found depends on where the test binary sits.
TEST(PlayOptions, DefaultsAreTheExecutablesFolderSixtyTurnsAndTheTemporaryDirectory) {
  const PlayOptions options = Parse({});
  EXPECT_EQ(options.TurnsPerSecond, 60u);
  EXPECT_EQ(options.GameDir.back(), '/');
  EXPECT_EQ(options.TempDir.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(options.GameDir));
}

// A prefix laid out as an installation: <prefix>/bin for the executable,
// <prefix>/share/washi/demo for the demo, each holding a first block or not.
TEST(PlayOptions, WithoutAGameBesideTheExecutableTheInstalledDemoIsPlayed) {
  namespace fs = std::filesystem;
  // Each case sets which of the three candidate folders exist and hold Block/DIV0/Block0.dat, and
  // which folder below the prefix DefaultGameDir must answer.
  struct Case {
    const char* name;
    bool gameBesideExecutable;
    bool demoFolder;
    bool demoFirstBlock;
    bool builtDemo;  // <prefix>/demo, as the build tree lays it beside app/
    const char* expected;  // below the prefix
  };
  const Case kCases[] = {
      {"a game beside the executable wins", true, true, true, true, "bin/"},
      {"the installed demo", false, true, true, false, "share/washi/demo/"},
      {"the installed demo before a built one", false, true, true, true, "share/washi/demo/"},
      {"the demo the build made", false, false, false, true, "demo/"},
      {"a demo folder without its first block", false, true, false, false, "bin/"},
      {"neither: the executable's folder, to be reported", false, false, false, false, "bin/"},
  };
  // The prefix is wiped and rebuilt for every case, so files left by one case cannot decide the
  // next.
  const fs::path prefix = fs::temp_directory_path() / "washi-play-options-prefix";
  for (const Case& c : kCases) {
    fs::remove_all(prefix);
    fs::create_directories(prefix / "bin");
    // Only the first block's file marks a folder as holding a game. That is why the bare demo
    // folder in the fifth case is passed over.
    const auto addFirstBlock = [](const fs::path& game) {
      fs::create_directories(game / "Block" / "DIV0");
      std::ofstream(game / "Block" / "DIV0" / "Block0.dat") << "block";
    };
    if (c.gameBesideExecutable) addFirstBlock(prefix / "bin");
    if (c.demoFolder) fs::create_directories(prefix / "share" / "washi" / "demo");
    if (c.demoFirstBlock) addFirstBlock(prefix / "share" / "washi" / "demo");
    if (c.builtDemo) addFirstBlock(prefix / "demo");
    // The argument is the executable's folder with a trailing slash. The cases show the search
    // order: bin, then share/washi/demo, then demo. When none holds a first block, the answer
    // falls back to bin.
    EXPECT_EQ(DefaultGameDir((prefix / "bin").string() + "/"), prefix.string() + "/" + c.expected) << c.name;
  }
  fs::remove_all(prefix);
}

// Each bad command line must throw cli::CommandError, and its text must contain the offending word
// or phrase.
TEST(PlayOptions, BadArgumentsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  const Case kCases[] = {
      {{"/no/such/folder"}, "/no/such/folder"},
      {{"--fps"}, "--fps"},
      {{"--fps", "abc"}, "abc"},
      {{"--fps", "-1"}, "-1"},
      {{"--fps", "1001"}, "1001"},
      {{"--save-dir", "/no/such/save"}, "/no/such/save"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"--scale"}, "--scale"},
      {{"--scale", "5"}, "--scale '5' is not a whole number from 1 to 4"},
      {{"--shadow", "glass"}, "--shadow 'glass' is neither capture nor live"},
      {{"/tmp", "/"}, "more than one GAME_DIR"},
  };
  for (const Case& c : kCases) {
    try {
      Parse(c.args);
      // Reached only when Parse accepted the words; the first word identifies the case.
      ADD_FAILURE() << "accepted " << c.args[0];
    } catch (const cli::CommandError& error) {
      EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos) << error.what();
    }
  }
}

// WASHI_SCALE is shared by the whole process. Its earlier value is copied into a string before any
// change, because the pointer getenv returns may be overwritten by later setenv calls.
TEST(PlayOptions, TheScaleComesFromTheCommandLineElseFromWashiScale) {
  const char* saved = std::getenv("WASHI_SCALE");
  const std::string savedValue = saved != nullptr ? saved : "";
  ::unsetenv("WASHI_SCALE");
  // With no variable and no option, Scale stays empty instead of getting a default number.
  EXPECT_EQ(Parse({"/tmp"}).Scale, std::nullopt);
  EXPECT_EQ(Parse({"/tmp", "--scale", "3"}).Scale, 3);
  ::setenv("WASHI_SCALE", "2", 1);
  EXPECT_EQ(Parse({"/tmp"}).Scale, 2);
  // When both are given, --scale 1 wins over WASHI_SCALE=2.
  EXPECT_EQ(Parse({"/tmp", "--scale", "1"}).Scale, 1);
  ::setenv("WASHI_SCALE", "0", 1);
  // The variable is checked even without --scale, so a 0 there fails the whole parse.
  EXPECT_THROW(Parse({"/tmp"}), cli::CommandError);
  if (saved != nullptr) {
    ::setenv("WASHI_SCALE", savedValue.c_str(), 1);
  } else {
    ::unsetenv("WASHI_SCALE");
  }
}

// Without --shadow the choice is left as ByCompositor. Only the words capture and live select the
// other two values.
TEST(PlayOptions, TheShadowIsLeftToTheCompositorUnlessNamed) {
  EXPECT_EQ(Parse({"/tmp"}).Shadow, ShadowPath::ByCompositor);
  EXPECT_EQ(Parse({"/tmp", "--shadow", "capture"}).Shadow, ShadowPath::Capture);
  EXPECT_EQ(Parse({"/tmp", "--shadow", "live"}).Shadow, ShadowPath::Live);
}

// With --help present, the missing folder is not rejected.
TEST(PlayOptions, HelpNeedsNoFolders) {
  EXPECT_TRUE(Parse({"--help", "/no/such/folder"}).Help);
}

}  // namespace
}  // namespace washi
