/*
 * Drives the render subcommand of the washi executable from start to finish through RenderFixture.
 * Each test writes blocks made with BlockWriter into the fixture's game folder, runs the program
 * with arguments or an events file, and then checks the exit status, the exact stderr text and the
 * files left in the output folder. Status 2 marks bad options or a bad events file; these are
 * rejected before anything runs. Status 1 marks a failure while the engine runs, and 0 a completed
 * run. The fixture's Render also reruns each events file with resting turns skipped and requires
 * the same result, so every Render call here checks both runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "png/png_file.h"
#include "render_fixture.h"
#include "scene_builders.h"

namespace washi {
namespace {

using testing::RenderFixture;

using RenderCommandLine = RenderFixture;

// A block that shows one glyph line and stops.
std::vector<uint8_t> OneLineBlock(int shape = 0) {
  // Start is bound after the glyph is written, so the jump carries control past the glyph's bytes
  // to the three references that draw it.
  BlockWriter writer;
  const auto start = writer.NewLabel();
  writer.Jump(start);
  const auto glyph = writer.Glyph(testing::PatternGlyph(shape));
  writer.Bind(start);
  for (int i = 0; i < 3; ++i) writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  return writer.Finish();
}

// A folder that was never made counts as empty, so a rejected run passes only if it neither
// creates the folder nor writes into it.
bool OutputIsEmpty(const std::string& outDir) {
  return !std::filesystem::exists(outDir) || std::filesystem::is_empty(outDir);
}

TEST_F(RenderCommandLine, BadOptionsAreUsageErrorsAndRunNothing) {
  PutBlock(0, OneLineBlock());
  // The header declares 320 x 200, and the run must reject it because the page is 640 x 352.
  PutText(root + "small.pgm", "P5\n320 200\n255\n" + std::string(320 * 200, 'x'));
  // The header is right but only 100 bytes follow, where 640 * 352 = 225280 are needed; the
  // message must give both counts.
  PutText(root + "short.pgm", "P5 640 352 255\n" + std::string(100, 'x'));
  // A P6 header with no pixels, which is neither of the two accepted paper formats.
  PutText(root + "colour.ppm", "P6\n640 352\n255\n");
  // A folder given as the events file must be reported as a directory, not read as an empty list
  // of events.
  std::filesystem::create_directories(root + "folder");
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::string out = root + "out/";
  const std::vector<Case> cases = {
      {{"render"}, "GAME_DIR is missing"},
      {{"render", gameDir}, "--out DIR is missing"},
      {{"render", gameDir, "--out"}, "--out needs a value"},
      {{"render", gameDir, "--out", out, "--bogus"}, "unknown option '--bogus'"},
      {{"render", gameDir, "--out", out, "-x"}, "unknown option '-x'"},
      {{"render", gameDir, gameDir, "--out", out}, "more than one GAME_DIR"},
      {{"render", gameDir, "--out", out, "--out", out}, "--out given twice"},
      {{"render", gameDir, "--out", out, "--frame-ms", "fast"}, "--frame-ms 'fast'"},
      {{"render", gameDir, "--out", out, "--start-tick", "-1"}, "--start-tick '-1'"},
      {{"render", gameDir, "--out", out, "--start-tick=4294967296"}, "--start-tick '4294967296'"},
      {{"render", gameDir, "--out", out, "--save-dir", root + "nowhere"},
       root + "nowhere is not a directory"},
      {{"render", gameDir, "--out", out, "--events", root + "none.txt"},
       "cannot read the events file " + root + "none.txt: No such file or directory"},
      {{"render", gameDir, "--out", out, "--events", root + "folder"},
       "cannot read the events file " + root + "folder: is a directory"},
      {{"render", gameDir, "--out", out, "--paper", root + "none.pgm"}, root + "none.pgm"},
      {{"render", gameDir, "--out", out, "--paper", root + "small.pgm"}, "is 320 x 200"},
      {{"render", gameDir, "--out", out, "--paper", root + "short.pgm"}, "ends after 100 of 225280 pixels"},
      {{"render", gameDir, "--out", out, "--paper", root + "colour.ppm"},
       "neither a binary PGM (P5) nor a PNG"},
  };
  // Every case must exit with 2, name its problem in stderr and leave the output folder empty; the
  // joined arguments only label a failure.
  for (const Case& test : cases) {
    const testing::CommandResult result = RunWashi(test.args);
    std::string line;
    for (const std::string& arg : test.args) line += arg + " ";
    EXPECT_EQ(result.status, 2) << line << "\n" << result.err;
    EXPECT_NE(result.err.find(test.says), std::string::npos) << line << "\n" << result.err;
    EXPECT_TRUE(OutputIsEmpty(out)) << line;
  }
  // A run rejected for its options must not create a save file either.
  EXPECT_FALSE(Exists(testing::SaveFileIn(saveDir)));
}

TEST_F(RenderCommandLine, HelpDescribesTheCommandAndTheEventsFile) {
  const testing::CommandResult result = RunWashi({"render", "--help"});
  EXPECT_EQ(result.status, 0);
  // Each option and each events-file command must be named in the subcommand's help text.
  for (const char* part :
       {"washi render GAME_DIR --out DIR", "--events FILE", "--paper FILE", "--save-dir DIR", "--frame-ms N",
        "--start-tick N", "pointer X Y", "press left|right|middle", "turns N", "wait MS", "snap FILE",
        "dump FILE", "Exit status"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part;
  }
  // The program's own help must also point to the render subcommand.
  const testing::CommandResult washiHelp = RunWashi({"--help"});
  EXPECT_NE(washiHelp.out.find("washi render"), std::string::npos) << washiHelp.out;
}

// No block is written here, so a run that reached the engine would exit with 1; status 2 with
// exactly these lines shows the file is rejected before the engine starts.
TEST_F(RenderCommandLine, EventsFileIsCheckedWholeBeforeTheFirstTurn) {
  // No block at all: a bad events file is reported before the engine starts.
  struct Case {
    std::string events;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"turns 1\nfly away\n",
       {"events:2: unknown command 'fly' (pointer, press, turns, wait, snap or dump)"}},
      {"pointer 1\n", {"events:1: pointer needs X and Y"}},
      {"pointer 1 2 3\n", {"events:1: too many words for pointer (it takes X and Y)"}},
      {"pointer 40000 2\n", {"events:1: pointer X '40000' is not an integer from -32768 to 32767"}},
      {"pointer 0 -32769\n", {"events:1: pointer Y '-32769' is not an integer from -32768 to 32767"}},
      {"press up\n", {"events:1: press takes left, right or middle, not 'up'"}},
      {"press\n", {"events:1: press needs left, right or middle"}},
      {"turns -1\n", {"events:1: turns '-1' is not a whole number from 0 to 4294967295"}},
      {"wait 1.5\n", {"events:1: wait '1.5' is not a whole number from 0 to 4294967295"}},
      {"snap frame.bmp\n", {"events:1: snap file 'frame.bmp' must end in .ppm or .png"}},
      {"dump\n", {"events:1: dump needs a file name"}},
      {"Turns 1\n", {"events:1: unknown command 'Turns' (pointer, press, turns, wait, snap or dump)"}},
      {"# a comment\n\n   \n\tturns 1\r\nsnap a.png\r\nbogus\r\n",
       {"events:6: unknown command 'bogus' (pointer, press, turns, wait, snap or dump)"}},
      {"snap ok.png\nturns x\npress left\nwait\n",
       {"events:2: turns 'x' is not a whole number from 0 to 4294967295",
        "events:4: wait needs a number of milliseconds"}},
  };
  for (const Case& test : cases) {
    const testing::CommandResult result = Render(test.events);
    EXPECT_EQ(result.status, 2) << test.events << result.err;
    std::string expected;
    for (const std::string& error : test.errors) expected += error + "\n";
    // Stderr must hold these lines and nothing more, each ending in a newline.
    EXPECT_EQ(result.err, expected) << test.events;
    EXPECT_TRUE(OutputIsEmpty(outDir)) << test.events;
  }
}

// Covers limits and forms that must be accepted: a negative pointer X, 'turns 0', the largest
// wait, extra spaces around words, and a snap into nested folders with an upper-case .PNG ending.
TEST_F(RenderCommandLine, WellFormedEventsFileAcceptsEveryCommand) {
  PutBlock(0, OneLineBlock());
  const testing::CommandResult result = Render(
      "# every command once\n"
      "pointer -5 400\n"
      "press middle\n"
      "turns 0\n"
      "wait 4294967295\n"
      "  turns   2  \n"
      "snap a.ppm\n"
      "snap sub/dir/b.PNG\n"
      "dump state.json\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(Exists(outDir + "a.ppm"));
  EXPECT_TRUE(Exists(outDir + "sub/dir/b.PNG"));
  EXPECT_TRUE(Exists(outDir + "state.json"));
}

// With no Block0.dat, the run fails at once with status 1 and names the full path it looked for.
TEST_F(RenderCommandLine, MissingBlockZeroIsARuntimeErrorNamingTheFile) {
  const testing::CommandResult result = Render("snap before.png\nturns 1\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(gameDir + "Block/DIV0/Block0.dat"), std::string::npos) << result.err;
  // Before the engine can load block 0, the first command, a snap, has not yet run, so no file
  // appears.
  EXPECT_FALSE(Exists(outDir + "before.png")) << "the engine starts before the first command";
}

TEST_F(RenderCommandLine, OutputThatCannotBeWrittenIsARuntimeErrorNamingTheFile) {
  PutBlock(0, OneLineBlock());
  PutText(root + "plain-file", "x");
  struct Case {
    const char* what;
    std::string out;
    std::string events;
    std::string says;
  };
  // The last two cases run into the folder named taken.png that the loop makes; the first two
  // cases fail earlier because --out is a plain file or lies below one.
  const std::vector<Case> cases = {
      {"--out names a file", root + "plain-file", "turns 1\n", root + "plain-file"},
      {"--out lies below a file", root + "plain-file/out", "turns 1\n", root + "plain-file/out"},
      {"a snap where a folder stands", outDir, "turns 1\nsnap taken.png\nturns 1\ndump after.json\n",
       outDir + "taken.png"},
      {"a dump where a folder stands", outDir, "turns 1\ndump taken.png\nsnap after.png\n",
       outDir + "taken.png"},
  };
  for (const Case& test : cases) {
    // The folder is made again on each pass, so a snap or dump to that name cannot be written.
    std::filesystem::create_directories(outDir + "taken.png");
    const std::string eventsFile = root + "e.txt";
    PutText(eventsFile, test.events);
    const testing::CommandResult result =
        RunWashi({"render", gameDir, "--out", test.out, "--save-dir", saveDir, "--events", eventsFile});
    EXPECT_EQ(result.status, 1) << test.what << "\n" << result.err;
    EXPECT_NE(result.err.find(test.says), std::string::npos) << test.what << "\n" << result.err;
    // Commands after the one that failed must never run.
    EXPECT_FALSE(Exists(outDir + "after.json") || Exists(outDir + "after.png")) << test.what;
  }
}

// Without --events, the run must still create the missing parent folders of --out and leave a
// full-size frame.png there.
TEST_F(RenderCommandLine, WithoutAnEventsFileItRunsSixtyTurnsAndSnapsFramePng) {
  PutBlock(0, OneLineBlock());
  const testing::CommandResult result =
      RunWashi({"render", gameDir, "--out", outDir + "new/folder", "--save-dir", saveDir});
  ASSERT_EQ(result.status, 0) << result.err;
  const png::Image frame = png::ReadPng(outDir + "new/folder/frame.png", png::PixelFormat::Rgb);
  EXPECT_EQ(frame.width, 640u);
  EXPECT_EQ(frame.height, 352u);
}

TEST_F(RenderCommandLine, TurnsTicksAndWaitsFollowTheOptions) {
  PutBlock(0, OneLineBlock());
  struct Case {
    std::vector<std::string> options;
    std::string events;
    int64_t lastTick, elapsedMs, frameCounter;
  };
  // The default start tick is 1000 and the default frame is 16 ms, and the first turn happens at
  // the start tick. So 3 turns end at 1000 + 2 * 16 = 1032, with 32 ms elapsed. A wait moves the
  // clock without a turn: 1000 + 500 + 16 = 1516. Starting at 4294967290, two turns wrap around
  // 2^32 to 10 while ElapsedMs stays 16.
  const std::vector<Case> cases = {
      {{}, "turns 1\ndump s.json\n", 1000, 0, 1},
      {{}, "turns 3\ndump s.json\n", 1032, 32, 3},
      {{"--start-tick", "5000", "--frame-ms", "10"}, "turns 3\ndump s.json\n", 5020, 20, 3},
      {{"--frame-ms=0"}, "turns 4\ndump s.json\n", 1000, 0, 4},
      {{}, "turns 1\nwait 500\nturns 1\ndump s.json\n", 1516, 516, 2},
      {{}, "wait 500\nturns 1\ndump s.json\n", 1500, 0, 1},
      {{"--start-tick", "4294967290"}, "turns 2\ndump s.json\n", 10, 16, 2},
  };
  for (const Case& test : cases) {
    const testing::CommandResult result = Render(test.events, test.options);
    ASSERT_EQ(result.status, 0) << result.err;
    const testing::JsonValue state = Dump("s.json");
    EXPECT_EQ(state["LastTick"].number, test.lastTick) << test.events;
    EXPECT_EQ(state["ElapsedMs"].number, test.elapsedMs) << test.events;
    EXPECT_EQ(state["FrameCounter"].number, test.frameCounter) << test.events;
  }
}

TEST_F(RenderCommandLine, SnapsAreBinaryPpmOrPngOfTheSameFrameInRgbOrder) {
  PutBlock(0, OneLineBlock(3));
  const testing::CommandResult result = Render("turns 20\nsnap f.ppm\nsnap f.png\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<uint8_t> ppm = Bytes(outDir + "f.ppm");
  const std::string header = "P6\n640 352\n255\n";
  // A PPM is its header followed by exactly 640 * 352 * 3 raw RGB bytes.
  ASSERT_EQ(ppm.size(), header.size() + 640 * 352 * 3);
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
  const png::Image snap = png::ReadPng(outDir + "f.png", png::PixelFormat::Rgb);
  // The PNG's pixels must match the PPM's body byte for byte, so both formats hold the same frame
  // in the same RGB order.
  EXPECT_TRUE(std::equal(snap.pixels.begin(), snap.pixels.end(),
                         ppm.begin() + static_cast<std::ptrdiff_t>(header.size())));
  // The flat paper 200 is lightened to 228 and shows grey where nothing is drawn.
  EXPECT_EQ(snap.pixels[(10 * 640 + 10) * 3], 228);
}

// The expected values here and in the previous test fit 128 + paper / 2: 200 becomes 228, 100
// becomes 178 and 0 becomes 128.
TEST_F(RenderCommandLine, PaperMayBeAGreyPng) {
  PutBlock(0, OneLineBlock());
  png::Image paper{640, 352, png::PixelFormat::Rgb, std::vector<uint8_t>(640 * 352 * 3, 0)};
  for (size_t i = 0; i < paper.pixels.size(); i += 3) {
    // (i / 3) % 640 is the pixel's x, so the left half of the paper is grey 100 and the right half
    // is black.
    const uint8_t grey = static_cast<uint8_t>((i / 3) % 640 < 320 ? 100 : 0);
    paper.pixels[i] = paper.pixels[i + 1] = paper.pixels[i + 2] = grey;
  }
  png::WritePng(root + "paper.png", paper);
  const testing::CommandResult result = RunWashi({"render", gameDir, "--out", outDir, "--save-dir", saveDir,
                                                  "--paper", root + "paper.png", "--events", root + "e.txt"});
  // The events file is written only after this run, so the first run must stop with a usage error
  // and write nothing.
  EXPECT_EQ(result.status, 2) << "the events file does not exist yet";
  PutText(root + "e.txt", "turns 1\nsnap p.png\n");
  const testing::CommandResult second = RunWashi({"render", gameDir, "--out", outDir, "--save-dir", saveDir,
                                                  "--paper", root + "paper.png", "--events", root + "e.txt"});
  ASSERT_EQ(second.status, 0) << second.err;
  const png::Image frame = png::ReadPng(outDir + "p.png", png::PixelFormat::Rgb);
  // At x = 10 the paper was 100, and at x = 600 it was 0, both on row 300.
  EXPECT_EQ(frame.pixels[(300 * 640 + 10) * 3], 128 + 50);
  EXPECT_EQ(frame.pixels[(300 * 640 + 600) * 3], 128);
}

TEST_F(RenderCommandLine, BlocksUnderDollarWkBesideTheWorkingDirectoryComeFirst) {
  PutBlock(0, OneLineBlock(0));                           // a box: no ink at its centre
  PutBlockUnder(root + "work/$wk/", 0, OneLineBlock(1));  // a cross: ink at its centre
  const testing::CommandResult result = Render("turns 1\nsnap s.png\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const png::Image frame = png::ReadPng(outDir + "s.png", png::PixelFormat::Rgb);
  // Only the cross block leaves ink at the sampled point, so a value below the bare paper's 228
  // shows that block was loaded.
  EXPECT_LT(frame.pixels[((106 + 12) * 640 + 144 + 12) * 3], 228) << "the cross was drawn";
}

// The variable naming the system's temporary folder.
#ifdef _WIN32
const std::string kTempVariable = "TMP=";
#else
// Passed as a NAME=value environment entry, so the run's temporary folder becomes root/tmp.
const std::string kTempVariable = "TMPDIR=";
#endif

// Without --save-dir a run saves into a folder of its own that is gone when
// it ends: a save file already in the temporary folder is neither read nor
// written, and nothing is left behind.
TEST_F(RenderCommandLine, WithoutASaveDirEachRunStartsFromNoSaveFileAndLeavesNone) {
  // A block that saves the memos and stops; it would create a save file if the run wrote into a
  // folder it kept.
  BlockWriter writer;
  writer.Op(OpSaveMemos);
  writer.Op(OpStop);
  PutBlock(0, writer.Finish());
  std::filesystem::create_directories(root + "tmp");
  // A save file sits where a run using the temporary folder directly would read and overwrite it.
  const std::string earlier = testing::SaveFileIn(root + "tmp/");
  PutText(earlier, "an earlier run's save file");
  PutText(root + "e.txt", "turns 1\n");
  // Two runs, so the second would see anything the first left behind.
  for (int run = 0; run < 2; ++run) {
    const testing::CommandResult result = RunWashi(
        {"render", gameDir, "--out", outDir, "--events", root + "e.txt"}, {kTempVariable + root + "tmp"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Its size must stay the same, so the file was not rewritten.
    EXPECT_EQ(Bytes(earlier).size(), std::string("an earlier run's save file").size());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(root + "tmp"))
      left.push_back(entry.path().filename().string());
    // Only the earlier save file may remain in root/tmp after each run.
    EXPECT_EQ(left.size(), 1u) << "a run left " << (left.empty() ? "" : left.back());
  }
}

}  // namespace
}  // namespace washi
