// `washi render --write-resume` and `--resume`: a run stopped after turn k
// and resumed from the point it wrote, fed the events that followed turn k
// with its clock somewhere else, draws every later frame byte for byte as
// the run that never stopped.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "format/opcodes.h"
#include "format/resume_file.h"
#include "render_fixture.h"
#include "scene_builders.h"

namespace washi {
namespace {

using testing::CommandResult;
using testing::PatternGlyph;

class ResumeRender : public testing::RenderFixture {
 protected:
  // `washi render` with `events`, into out/save folders named after `run`.
  CommandResult RunEvents(const std::string& run, const std::string& events,
                          const std::vector<std::string>& extra) {
    const std::string eventsFile = root + run + ".events";
    PutText(eventsFile, events);
    std::filesystem::create_directories(root + run + "-save");
    std::vector<std::string> args = {"render",    gameDir,   "--out",    root + run + "-out/",
                                     "--save-dir", root + run + "-save/", "--paper", paperFile,
                                     "--events",  eventsFile};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunWashi(args);
  }

  // Plays `steps` (events-file lines; "turns N" is N turns) whole, and
  // stopped after turn `k` then resumed, and compares the frames of every
  // turn after k.
  void ExpectResumedRunsLikeTheWhole(const std::vector<std::string>& steps, int k) {
    std::vector<std::string> lines;
    for (const std::string& step : steps) {
      int turns = 0;
      if (std::sscanf(step.c_str(), "turns %d", &turns) == 1) {
        lines.insert(lines.end(), static_cast<size_t>(turns), "turns 1");
      } else {
        lines.push_back(step);
      }
    }
    std::string whole, before, after;
    int turn = 0;
    std::vector<std::string> snaps;
    for (const std::string& line : lines) {
      const bool stepped = line == "turns 1";
      std::string& part = turn < k ? before : after;
      part += line + "\n";
      whole += line + "\n";
      if (stepped && ++turn > k) {
        const std::string snap = "t" + std::to_string(turn) + ".ppm";
        snaps.push_back(snap);
        whole += "snap " + snap + "\n";
        after += "snap " + snap + "\n";
      }
    }
    ASSERT_GT(turn, k) << "the steps end before turn k";

    const std::string point = root + "point.wrp";
    const CommandResult first = RunEvents("whole", whole, {});
    ASSERT_EQ(first.status, 0) << first.err;
    const CommandResult stopped = RunEvents("stopped", before, {"--write-resume", point});
    ASSERT_EQ(stopped.status, 0) << stopped.err;
    const std::vector<uint8_t> file = Bytes(point);
    ASSERT_GT(file.size(), ResumeFileHeaderSize);
    EXPECT_TRUE(std::equal(std::begin(ResumeFileMagic), std::end(ResumeFileMagic), file.begin()));
    const CommandResult resumed = RunEvents("resumed", after, {"--resume", point, "--start-tick", "4000000"});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    for (const std::string& snap : snaps) {
      const std::vector<uint8_t> expected = Bytes(root + "whole-out/" + snap);
      ASSERT_FALSE(expected.empty()) << snap;
      ASSERT_TRUE(Bytes(root + "resumed-out/" + snap) == expected) << "the frame of turn " << snap;
    }
    // Resumed without the settled turns, too, as the player sleeps through them.
    const CommandResult resting =
        RunEvents("resting", after, {"--resume", point, "--start-tick", "4000000", "--skip-resting-turns"});
    ASSERT_EQ(resting.status, 0) << resting.err;
    for (const std::string& snap : snaps) {
      ASSERT_TRUE(Bytes(root + "resting-out/" + snap) == Bytes(root + "whole-out/" + snap)) << snap;
    }
  }
};

// Three lines that fade in one after the other; stopped while they fade.
TEST_F(ResumeRender, AFadingPage) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  writer.Jump(start);
  BlockWriter::Label glyphs[4];
  for (int i = 0; i < 4; ++i) glyphs[i] = writer.Glyph(PatternGlyph(i));
  writer.Bind(start);
  for (int i : {0, 1, 2, 3, 0}) writer.GlyphRef(glyphs[i]);
  writer.Op(OpAlignLeft);
  for (int i : {1, 2, 3}) writer.GlyphRef(glyphs[i]);
  writer.Op(OpAlignCentre);
  for (int i : {2, 3, 0, 1, 2, 3}) writer.GlyphRef(glyphs[i]);
  writer.Op(OpAlignRight);
  writer.Op(OpStop);
  for (int i : {3, 2, 1}) writer.GlyphRef(glyphs[i]);
  writer.Op(OpAlignCentre);
  writer.Op(OpStop);
  PutBlock(0, writer.Finish());
  ExpectResumedRunsLikeTheWhole({"turns 4", "pointer 300 200", "turns 20", "press left", "turns 20"}, 4);
}

// A timed page that goes on by itself after 100 ms, to one that waits for a
// click to its click target; stopped before the wait is out, with a pause
// right after the stop.
TEST_F(ResumeRender, ATimedPage) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  const auto target = writer.NewLabel();
  writer.Jump(start);
  const auto glyph = writer.Glyph(PatternGlyph(3));
  writer.Bind(start);
  writer.Op(OpModeTimed);
  writer.PlayTrack(3);
  writer.Wait(100);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  writer.LoopTrack(7);
  writer.ClickTarget(target);
  writer.Wait(500);
  writer.GlyphRef(glyph);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  writer.Op(OpHalt);
  writer.Bind(target);
  writer.Op(OpModeNormal);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignCentre);
  writer.Op(OpStop);
  PutBlock(0, writer.Finish());
  ExpectResumedRunsLikeTheWhole({"turns 4", "wait 40", "turns 10", "wait 300", "turns 20", "press left", "turns 10"},
                                4);
}

// A picture on each of the four layers, fading in at four speeds; a click
// cross-fades layers 0 and 3 to new pictures. Stopped in the middle of the
// cross-fade.
TEST_F(ResumeRender, FourPictureLayers) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  writer.Jump(start);
  const auto glyph = writer.Glyph(PatternGlyph(1));
  BlockWriter::Label pictures[6];
  for (int i = 0; i < 6; ++i) {
    pictures[i] = writer.Picture(testing::BandPicture(static_cast<int16_t>(90 + 20 * i), static_cast<int16_t>(60 + 10 * i)));
  }
  writer.Bind(start);
  writer.LayerLimit(180);
  writer.ShowPicture(pictures[0], 20, 20, 8, 0);
  writer.ShowPicture(pictures[1], 160, 60, 12, 1);
  writer.ShowPicture(pictures[2], 300, 100, 20, 2);
  writer.ShowPicture(pictures[3], 440, 140, 6, 3);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  writer.ShowPicture(pictures[4], 60, 180, 10, 0);
  writer.ShowPicture(pictures[5], 400, 40, 5, 3);
  writer.GlyphRef(glyph);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignRight);
  writer.Op(OpStop);
  PutBlock(0, writer.Finish());
  ExpectResumedRunsLikeTheWhole({"turns 30", "press left", "turns 40"}, 36);
}

// A question with two choices: the pointer lights the second, a click takes it.
// Stopped while the second is lit.
TEST_F(ResumeRender, AChoicePage) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  const auto first = writer.NewLabel();
  const auto second = writer.NewLabel();
  writer.Jump(start);
  BlockWriter::Label glyphs[4];
  for (int i = 0; i < 4; ++i) glyphs[i] = writer.Glyph(PatternGlyph(i));
  const auto picture = writer.Picture(testing::BandPicture(120, 80));
  writer.Bind(start);
  for (int i : {0, 1, 2}) writer.GlyphRef(glyphs[i]);
  writer.Op(OpAlignLeft);
  writer.Choice(first);
  writer.GlyphRef(glyphs[3]);
  writer.GlyphRef(glyphs[3]);
  writer.Op(OpAlignLeft);
  writer.Choice(second);
  writer.GlyphRef(glyphs[2]);
  writer.GlyphRef(glyphs[2]);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  writer.Bind(first);
  writer.GlyphRef(glyphs[0]);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  writer.Bind(second);
  writer.ShowPicture(picture, 400, 200, 32, 0);
  for (int i = 0; i < 3; ++i) writer.GlyphRef(glyphs[1]);
  writer.Op(OpAlignCentre);
  writer.Op(OpStop);
  PutBlock(0, writer.Finish());
  ExpectResumedRunsLikeTheWhole({"turns 20", "pointer 160 190", "turns 5", "press left", "turns 20"}, 23);
}

// A memo page: a glyph stored before the stop, another stored and one
// deleted after it; the list of page A shows what the memo store holds.
TEST_F(ResumeRender, AMemoPage) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  writer.Jump(start);
  BlockWriter::Label glyphs[3];
  for (int i = 0; i < 3; ++i) glyphs[i] = writer.Glyph(PatternGlyph(i));
  const auto remove = writer.Glyph(PatternGlyph(3));
  writer.Bind(start);
  writer.Op(OpModeMemo);
  writer.SetGroup(17);
  for (const auto glyph : glyphs) writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.SetGroup(12);
  writer.GlyphRef(remove);
  writer.Op(OpAlignLeft);
  writer.SetGroup(0);
  writer.Op(OpMemoPageA);
  writer.Op(OpAlignLeft);
  writer.Op(OpSaveMemos);
  writer.Op(OpStop);
  PutBlock(0, writer.Finish());
  // Glyphs at x 144, 170, 196 (advance 24 + 2): hit points (156, 118),
  // (182, 118), (208, 118); the delete glyph's (156, 152).
  ExpectResumedRunsLikeTheWhole({"turns 2", "pointer 156 118", "press left", "turns 3", "pointer 208 118",
                                 "turns 2", "press left", "turns 3", "pointer 156 152", "press left", "turns 3",
                                 "pointer 600 20", "turns 10"},
                                6);
}

std::vector<uint8_t> OnePageBlock(int shape) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  writer.Jump(start);
  const auto glyph = writer.Glyph(PatternGlyph(shape));
  writer.Bind(start);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  return writer.Finish();
}

TEST_F(ResumeRender, PointsThatCannotBeUsedAreRuntimeErrorsNamingTheFile) {
  PutBlock(0, OnePageBlock(0));
  const std::string point = root + "point.wrp";
  ASSERT_EQ(RunEvents("first", "turns 3\n", {"--write-resume", point}).status, 0);
  const std::vector<uint8_t> good = Bytes(point);
  const auto put = [&](const std::string& name, std::vector<uint8_t> bytes) {
    PutText(root + name, std::string(bytes.begin(), bytes.end()));
    return root + name;
  };
  std::vector<uint8_t> damaged = good;
  damaged[damaged.size() / 2] ^= 4;
  struct Case {
    std::string file;
    std::string says;
  };
  const std::vector<Case> cases = {
      {root + "none.wrp", "cannot read " + root + "none.wrp: no such file"},
      {put("damaged.wrp", damaged), "the file " + root + "damaged.wrp has been damaged"},
      {put("cut.wrp", std::vector<uint8_t>(good.begin(), good.begin() + 300)),
       "the file " + root + "cut.wrp is cut short"},
      {put("foreign.wrp", {'P', '5', '\n'}), "the file " + root + "foreign.wrp is not a resume point"},
  };
  for (const Case& test : cases) {
    const CommandResult result = RunEvents("refused", "turns 1\nsnap s.png\n", {"--resume", test.file});
    EXPECT_EQ(result.status, 1) << test.file << "\n" << result.err;
    EXPECT_NE(result.err.find(test.says), std::string::npos) << result.err;
    EXPECT_FALSE(Exists(root + "refused-out/s.png")) << test.file;
  }

  // The same game rebuilt with another page: the point no longer fits it.
  PutBlock(0, OnePageBlock(2));
  const CommandResult changed = RunEvents("changed", "turns 1\n", {"--resume", point});
  EXPECT_EQ(changed.status, 1);
  EXPECT_NE(changed.err.find("the file " + point + " belongs to another version of the game: block 0 has changed"),
            std::string::npos)
      << changed.err;
}

#ifndef _WIN32
TEST_F(ResumeRender, ThePointIsWrittenPrivateAndNeverThroughALink) {
  PutBlock(0, OnePageBlock(1));
  const std::string victim = root + "victim.txt";
  PutText(victim, "keep me");
  const std::string point = root + "point.wrp";
  std::filesystem::create_symlink(victim, point);
  ASSERT_EQ(RunEvents("first", "turns 2\n", {"--write-resume", point}).status, 0);
  EXPECT_FALSE(std::filesystem::is_symlink(point));
  const std::vector<uint8_t> kept = Bytes(victim);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
  struct stat status {};
  ASSERT_EQ(::stat(point.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // Nor read through one.
  const std::string link = root + "link.wrp";
  std::filesystem::create_symlink(point, link);
  const CommandResult result = RunEvents("linked", "turns 1\n", {"--resume", link});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("the file " + link + " is a symbolic link, which is not followed"), std::string::npos)
      << result.err;
}
#endif

TEST_F(ResumeRender, HelpNamesBothOptions) {
  const CommandResult result = RunWashi({"render", "--help"});
  EXPECT_EQ(result.status, 0);
  for (const char* part : {"[--resume FILE] [--write-resume FILE]", "--resume FILE", "--write-resume FILE"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace washi
