// The player's host tells the reader what went wrong: a folder that is no
// game says what a game folder holds, and damaged scene data that stops the
// scene is shown in the error box once.

#include "player/player_host.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_error.h"
#include "engine/host.h"
#include "tests/support/temp_directory.h"
#include "tests/player/fake_platform.h"
#include "tests/support/fake_media_player.h"

namespace washi::testing {
namespace {

// Members are built in declaration order, so platform exists before application takes it, and
// media before tracks.
struct HostParts {
  FakePlatform platform;
  Application application{platform};
  FakeMediaPlayer media;
  TrackPlayer tracks{media, "/game/"};
};

using PlayerHostStart = TempDirectory;

// Reading block 0 from a folder without its block file throws EngineError. The first line is the
// file-open text, and the second says what the folder is: empty, or holding a scene's source that
// needs building.
TEST_F(PlayerHostStart, AFolderThatIsNoGameSaysWhatAGameFolderHolds) {
  struct Case {
    const char* what;
    const char* file;  // put into the folder first, if any
    std::string secondLine;
  };
  const Case kCases[] = {
      {"an empty folder", nullptr,
       "The folder " + dir + " is not a game folder: a game folder holds the compiled blocks"},
      {"a scene's source", "block0.txt",
       "The folder " + dir +
           " holds the source of a scene (block0.txt), not a game: build it first with "
           "'washi build " +
           dir + " -o GAME_DIR', then play GAME_DIR."},
  };
  for (const Case& c : kCases) {
    // A one-byte file is enough: the message depends only on the file being present.
    if (c.file != nullptr) Put(c.file, {'x'});
    HostParts parts;
    PlayerHost host(dir, dir, SaveFolder::Given, parts.tracks, parts.application);
    static uint8_t buffer[BlockBufferSize];
    try {
      host.ReadBlock(0, buffer);
      ADD_FAILURE() << c.what << ": read a block that is not there";
    } catch (const EngineError& error) {
      const std::string text = error.what();
      const size_t newline = text.find('\n');
      ASSERT_NE(newline, std::string::npos) << c.what << ": " << text;
      // find returning 0 means the line starts with the expected text.
      EXPECT_EQ(text.substr(0, newline).find("ファイル " + dir + "Block/DIV0/Block0.dat は開けません"), 0u)
          << c.what << ": the Japanese text stays first";
      EXPECT_EQ(text.substr(newline + 1).find(c.secondLine), 0u) << c.what << ": " << text;
    }
  }
}

// Once block 0 has been read, a missing block gives only the file-open text, with no second line
// of advice. The 1 returned for block 0 is the size of the one-byte file.
TEST_F(PlayerHostStart, ABlockMissingLaterIsTheFileOpenTextAlone) {
  std::filesystem::create_directories(dir + "Block/DIV0");
  Put("Block/DIV0/Block0.dat", {0});
  HostParts parts;
  PlayerHost host(dir, dir, SaveFolder::Given, parts.tracks, parts.application);
  static uint8_t buffer[BlockBufferSize];
  EXPECT_EQ(host.ReadBlock(0, buffer), 1u);
  try {
    host.ReadBlock(9, buffer);
    ADD_FAILURE() << "read a block that is not there";
  } catch (const EngineError& error) {
    EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << error.what();
  }
}

// A diagnostic neither shows a box nor fails the run. A scene stop does both, but only the first
// is shown: the second stop adds no box.
TEST(PlayerHostStop, TheSceneStopIsShownOnceAndFailsTheRun) {
  HostParts parts;
  parts.platform.answerAfterMs = 10;
  PlayerHost host("/game/", "/saves/", SaveFolder::Given, parts.tracks, parts.application);
  host.ReportDiagnostic("save file too short; it counts as missing");
  EXPECT_TRUE(parts.platform.boxTexts.empty()) << "a diagnostic alone is for the author";
  EXPECT_FALSE(parts.application.Failed());

  // The calls go through a Host reference, so the overrides the engine reaches are the ones
  // tested.
  Host& asEngineSees = host;
  asEngineSees.ReportSceneStop("block 2, offset 99: an offset past the buffer; the scene stops here");
  asEngineSees.ReportSceneStop("block 2, offset 120: a tenth label; the scene stops here");
  EXPECT_EQ(
      parts.platform.boxTexts,
      (std::vector<std::string>{"block 2, offset 99: an offset past the buffer; the scene stops here"}));
  EXPECT_TRUE(parts.application.Failed());
}

// The system's notice alone gave the author neither the file nor the place,
// and the run ended as a success.
TEST(PlayerHostStop, AnInvalidOpcodeKeepsItsNoticeAndNamesTheFileAndFailsTheRun) {
  HostParts parts;
  parts.platform.answerAfterMs = 10;
  PlayerHost host("/game/", "/saves/", SaveFolder::Given, parts.tracks, parts.application);
  Host& asEngineSees = host;
  const std::string file = asEngineSees.BlockFileName(17);
  // Block 17 is looked for under DIV1.
  EXPECT_EQ(file, "/game/Block/DIV1/Block17.dat");
  ::testing::internal::CaptureStderr();
  // The box text is the notice, a newline, then the place with a fixed explanation. The same text
  // goes to standard error with a "washi: " prefix, and the run fails.
  asEngineSees.ReportInvalidOpcode("無効命令発見0", "block 17 (" + file + "), offset 9");
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  const std::string expected =
      "無効命令発見0\nblock 17 (/game/Block/DIV1/Block17.dat), offset 9: an opcode washi does not know; "
      "the scene stops here";
  EXPECT_EQ(parts.platform.boxTexts, std::vector<std::string>{expected});
  EXPECT_EQ(stderrText, "washi: " + expected + "\n");
  EXPECT_TRUE(parts.application.Failed()) << "ends with status 1";
}

}  // namespace
}  // namespace washi::testing
