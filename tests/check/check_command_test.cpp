// `washi check` through the real washi program: its exit status, and the
// events files it writes replayed with `washi render` to the very finding.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/check/check_fixtures.h"
#include "tests/support/temp_directory.h"
#include "tools/blockwriter/block_writer.h"
#include "tools/check/game_check.h"

namespace washi::check {
namespace {

using washi::testing::TempDirectory;

// status stays -1 only when popen fails; out holds stdout and stderr together.
struct Result {
  int status = -1;
  std::string out;
};

// Wraps a word in single quotes for the shell and writes each quote inside as '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs the washi binary through the shell with stderr merged into the pipe. environment is pasted
// in front unquoted, so it must end in a space, as the TMPDIR setting below does. A child ended by
// a signal reports 128 instead of an exit code.
Result Washi(const std::vector<std::string>& args, const std::string& environment = "") {
  std::string command = environment + Quote(WASHI_EXECUTABLE);
  for (const std::string& arg : args) command += " " + Quote(arg);
  command += " 2>&1";
  Result result;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, read);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }
  return result;
}

// Reads a whole file as bytes; a missing file gives an empty string, so the find checks after it
// fail and show the empty dump.
std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CheckCommandTest : public TempDirectory {
 protected:
  // Blocks are stored in folders of sixteen: block 3 goes to DIV0/Block3.dat, and block 17 would
  // go to DIV1/Block17.dat.
  void PutBlock(int number, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(dir + "game/Block/DIV" + std::to_string(number >> 4));
    Put("game/Block/DIV" + std::to_string(number >> 4) + "/Block" + std::to_string(number) + ".dat", bytes);
  }
  // This path has no trailing slash: the command line takes the bare folder, and CheckGame gets it
  // with a slash added.
  std::string Game() const { return dir + "game"; }
};

using testing::Glyph;
using testing::Line;

// The start page offers two choices. The right one leads to a timed page and then to byte 9, which
// no opcode has, so check must exit 1 and write events/finding-1.events. render then replays that
// file into a dump.
TEST_F(CheckCommandTest, AnErrorExitsOneAndItsEventsFileReplaysIt) {
  BlockWriter w;
  const auto glyph = w.Glyph(Glyph());
  const auto left = w.NewLabel(), right = w.NewLabel();
  w.Choice(left);
  Line(w, glyph);
  w.Choice(right);
  Line(w, glyph);
  w.Op(OpStop);
  w.Bind(left);
  Line(w, glyph);
  w.Op(OpStop);
  w.Op(OpHalt);
  w.Bind(right);
  w.Op(OpModeTimed);
  w.Wait(700);
  Line(w, glyph);
  w.Op(OpStop);
  w.Byte(9);
  PutBlock(0, w.Finish());

  const Result check = Washi({"check", Game(), "--events", dir + "events"});
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("error: invalid opcode"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("  way: start"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("1 ending"), std::string::npos) << check.out;

  std::filesystem::create_directories(dir + "save");
  // render needs its own save folder, created just above, and it writes finding.json into the out
  // folder.
  const Result render = Washi({"render", Game(), "--out", dir + "out", "--save-dir", dir + "save", "--events",
                               dir + "events/finding-1.events"});
  EXPECT_EQ(render.status, 0) << render.out;
  const std::string dump = Text(dir + "out/finding.json");
  EXPECT_NE(dump.find("無効命令発見9"), std::string::npos) << dump;
  // One turn earlier the page was still waiting: the replay reaches it on
  // the turn the walk did.
  EXPECT_NE(dump.find("\"EngineMode\": 4"), std::string::npos) << dump;
}

// Block 3 exists but nothing changes into it. That is only a warning, so the status stays 0.
TEST_F(CheckCommandTest, OnlyWarningsExitZero) {
  BlockWriter w;
  const auto glyph = w.Glyph(Glyph());
  Line(w, glyph);
  w.Op(OpStop);
  w.Op(OpHalt);
  PutBlock(0, w.Finish());
  BlockWriter unused;
  unused.Op(OpHalt);
  PutBlock(3, unused.Finish());

  const Result check = Washi({"check", Game()});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("warning: unreached block: block 3"), std::string::npos) << check.out;
}

TEST_F(CheckCommandTest, AWayThroughARestartReplaysAsTwoRunsSharingTheSaveFolder) {
  // The title page: waiting enters block 1 (which saves), a click resumes.
  BlockWriter w;
  const auto glyph = w.Glyph(Glyph());
  const auto resume = w.NewLabel();
  w.ClickTarget(resume);
  w.Op(OpModeTimed);
  w.Wait(100);
  Line(w, glyph);
  w.Op(OpStop);
  w.Op(OpModeNormal);
  w.ChangeBlock(1);
  w.Bind(resume);
  w.Op(OpModeNormal);
  w.Op(OpResumeBlock);
  PutBlock(0, w.Finish());
  // Block 1: a page and the end, met from the title and from a restart.
  BlockWriter one;
  const auto mark = one.Glyph(Glyph());
  Line(one, mark);
  one.Op(OpStop);
  one.Op(OpHalt);
  PutBlock(1, one.Finish());

  // CheckGame runs in process here so that the walk states can be searched directly.
  const CheckReport report = CheckGame(Game() + "/", CheckOptions{});
  EXPECT_TRUE(report.findings.empty());
  // Block 1's page as a click on the title resumes it: only a reader who
  // closed the game after entering block 1 and opened it again gets there
  // this way (and only this way leaves the block number at 0).
  int32_t resumed = -1;
  // Looks for a state under start 1 where block 1 was entered by a click from a parent in block 0;
  // if several match, the last one wins.
  for (size_t s = 0; s < report.walk->states.size(); ++s) {
    const WalkState& state = report.walk->states[s];
    if (state.start == 1 && state.block == 1 && state.move.kind == Move::Click &&
        report.walk->states[state.parent].block == 0) {
      resumed = static_cast<int32_t>(s);
    }
  }
  ASSERT_GE(resumed, 0);
  Finding there;
  there.state = resumed;
  // There are two runs: one plays until the save is written, and the second starts again from that
  // save.
  const std::vector<std::string> runs = EventsFiles(*report.walk, there);
  ASSERT_EQ(runs.size(), 2u);

  std::filesystem::create_directories(dir + "save");
  // Both renders share dir/save, so the second run sees the save the first one wrote; each run
  // writes into its own numbered out folder.
  for (size_t run = 0; run < runs.size(); ++run) {
    const std::string events = "run-" + std::to_string(run + 1) + ".events";
    Put(events, std::vector<uint8_t>(runs[run].begin(), runs[run].end()));
    const Result render = Washi({"render", Game(), "--out", dir + "out" + std::to_string(run + 1),
                                 "--save-dir", dir + "save", "--events", dir + events});
    ASSERT_EQ(render.status, 0) << render.out;
  }
  const std::string dump = Text(dir + "out2/finding.json");
  // The second dump must show saved block 1, the block number still 0, and the same page start the
  // walk recorded for that state.
  EXPECT_NE(dump.find("\"SavedBlockNumber\": 1,"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"BlockNumber\": 0,"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"PageStart\": " + std::to_string(report.walk->states[resumed].pageStart) + ","),
            std::string::npos)
      << dump;
}

TEST_F(CheckCommandTest, ASceneFolderIsBuiltInAPrivateFolderThatGoesAfterwards) {
  std::filesystem::create_directories(dir + "scene");
  std::filesystem::create_directories(dir + "tmp");
  Put("scene/block0.txt", {});
  // The choice has no text, so the first page offers no way on, which is a dead end in block 0.
  const std::string source = "[choice a][/choice]どこへも行けない。\n[stop]\n*a\nおしまい。\n";
  Put("scene/block0.txt", std::vector<uint8_t>(source.begin(), source.end()));
  // TMPDIR points the private build folder into dir/tmp. Afterwards that folder must be empty, and
  // no Block folder may be left in the scene folder.
  const Result check = Washi({"check", dir + "scene"}, "TMPDIR=" + Quote(dir + "tmp") + " ");
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("error: dead end: block 0"), std::string::npos) << check.out;
  EXPECT_TRUE(std::filesystem::is_empty(dir + "tmp"));
  EXPECT_FALSE(std::filesystem::exists(dir + "scene/Block"));
}

TEST_F(CheckCommandTest, UsageMistakesExitTwo) {
  // No operand, a missing folder and a non-number --max-states each exit 2; --help exits 0 and
  // prints the usage.
  EXPECT_EQ(Washi({"check"}).status, 2);
  EXPECT_EQ(Washi({"check", dir + "missing"}).status, 2);
  EXPECT_EQ(Washi({"check", dir, "--max-states", "lots"}).status, 2);
  const Result help = Washi({"check", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: washi check"), std::string::npos);
}

}  // namespace
}  // namespace washi::check
