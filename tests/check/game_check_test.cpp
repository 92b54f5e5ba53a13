// Each finding kind of washi check on the smallest game that shows it, and
// the way to it replayed as washi render would play it.

#include "tools/check/game_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "format/block_legend.h"
#include "tests/check/check_fixtures.h"
#include "tests/support/temp_directory.h"
#include "tools/blockwriter/block_writer.h"

namespace washi::check {
namespace {

using washi::testing::TempDirectory;

using testing::Glyph;
using testing::Line;
using testing::Page;

// One fixture game: block numbers mapped to block bytes, plus the track numbers for which a file
// is shipped.
struct Game {
  std::map<int, std::vector<uint8_t>> blocks;
  std::vector<int> tracks;  // shipped as CD/Track<n>.wav
};

// One table row. make builds the game afresh on each call, and expected must equal the found kinds
// exactly after both are sorted, duplicates included.
struct Case {
  const char* name;
  std::function<Game()> make;
  std::vector<FindingKind> expected;  // in any order; nothing else may be found
};

// Block 0 with Glyph() written at its start, ahead of whatever script writes. The script gets that
// glyph's label so its lines can refer back to it. No tracks are shipped.
Game OneBlock(const std::function<void(BlockWriter&, BlockWriter::Label)>& script) {
  BlockWriter writer;
  const auto glyph = writer.Glyph(Glyph());
  script(writer, glyph);
  return Game{{{0, writer.Finish()}}, {}};
}

std::vector<Case> Cases() {
  return {
      {"a story that ends is clean",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           Page(w, glyph);
           Page(w, glyph);
           w.Op(OpHalt);
         });
       },
       {}},
      {"a choice page whose choices have no text is a dead end",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           const auto there = w.NewLabel();
           w.Choice(there);
           w.SetGroup(0);
           Page(w, glyph);
           w.Bind(there);
           w.Op(OpHalt);
         });
       },
       {FindingKind::DeadEnd}},
      {"two pages after the first that lead to each other are an endless loop",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           // The first page lies outside the loop because top is bound after it, so pages two and
           // three repeat for ever. A later case jumps back to the first page instead and expects
           // no finding.
           Page(w, glyph);
           const auto top = w.NewLabel();
           w.Bind(top);
           Page(w, glyph);
           Page(w, glyph);
           w.Jump(top);
         });
       },
       {FindingKind::EndlessLoop}},
      {"a block nothing enters",
       [] {
         // Block 1 only halts, and no script changes into it.
         Game game = OneBlock([](BlockWriter& w, auto glyph) {
           Page(w, glyph);
           w.Op(OpHalt);
         });
         BlockWriter other;
         other.Op(OpHalt);
         game.blocks[1] = other.Finish();
         return game;
       },
       {FindingKind::UnreachedBlock}},
      {"a label no path reaches",
       [] {
         BlockWriter w;
         const auto label = w.NewLabel();
         std::vector<size_t> fields;
         // A LegendLabel entry named nowhere. fields receives where its 24-bit offset field lies
         // inside the encoded legend.
         const LegendEntry entry{LegendLabel, 0, 0, "nowhere"};
         const std::vector<uint8_t> legend = EncodeBlockLegend(std::span(&entry, 1), &fields);
         // SkipData writes its opcode and three length bytes first, so the legend's data starts 4
         // bytes on. Offset() is 0 here, so payload is 4 and the field to patch sits at 4 +
         // fields[0].
         const uint32_t payload = w.Offset() + 4;
         w.SkipData(legend);
         w.Offset24At(payload + static_cast<uint32_t>(fields[0]), label);
         const auto glyph = w.Glyph(Glyph());
         Page(w, glyph);
         w.Op(OpHalt);
         // label is bound after the first halt, so the legend names a page that no path reaches.
         w.Bind(label);
         Page(w, glyph);
         w.Op(OpHalt);
         return Game{{{0, w.Finish()}}, {}};
       },
       {FindingKind::UnreachedLabel}},
      {"more lines than the page has room for",
       [] {
         BlockWriter w;
         // A glyph 60 tall is referenced 120 times before a stop, with no alignment, which
         // overflows the page downwards.
         const auto tall = w.Glyph(SolidGlyph(24, 24, 60, 9));
         for (int i = 0; i < 120; ++i) w.GlyphRef(tall);
         w.Op(OpStop);
         w.Op(OpHalt);
         return Game{{{0, w.Finish()}}, {}};
       },
       {FindingKind::TextOffPage}},
      {"a picture past the right edge",
       [] {
         BlockWriter w;
         PictureSpec picture;
         picture.Width = 100;
         picture.Height = 10;
         // The runs cover 100 × 10 = 1000 pixels and match the picture's size, so the finding
         // comes only from where ShowPicture places it.
         picture.Runs = EncodePictureRuns(std::vector<uint8_t>(1000, 1));
         const auto record = w.Picture(picture);
         w.ShowPicture(record, 600, 0, 255, 0);
         const auto glyph = w.Glyph(Glyph());
         Page(w, glyph);
         w.Op(OpHalt);
         return Game{{{0, w.Finish()}}, {}};
       },
       {FindingKind::PictureOffPage}},
      {"a page of 256 glyphs overfills the layout table",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           // 256 references to one glyph on one page; both a layout table overflow and text off
           // the page are expected.
           for (int i = 0; i < 256; ++i) w.GlyphRef(glyph);
           w.Op(OpStop);
           w.Op(OpHalt);
         });
       },
       {FindingKind::TableOverflow, FindingKind::TextOffPage}},
      {"an invalid opcode on the second page",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           Page(w, glyph);
           // Byte 5 follows the first page's stop, so the walk meets it only after turning the
           // page.
           w.Byte(5);
         });
       },
       {FindingKind::InvalidOpcode}},
      {"a tenth label is damaged data",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           const auto there = w.NewLabel();
           // Ten choices on one page all lead to the same label, and the tenth label is reported
           // as damaged data.
           for (int i = 0; i < 10; ++i) w.Choice(there);
           Page(w, glyph);
           w.Bind(there);
           w.Op(OpHalt);
         });
       },
       {FindingKind::DamagedData}},
      {"a block that is entered but missing",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           Page(w, glyph);
           // Block 7 is never written, so the block that is entered cannot be read.
           w.ChangeBlock(7);
         });
       },
       {FindingKind::UnreadableBlock}},
      {"a track played but missing, another shipped but never played",
       [] {
         Game game = OneBlock([](BlockWriter& w, auto glyph) {
           // Track 3 is played but only track 2 is shipped, which gives one finding of each kind.
           w.PlayTrack(3);
           Page(w, glyph);
           w.Op(OpHalt);
         });
         game.tracks = {2};
         return game;
       },
       {FindingKind::MissingTrack, FindingKind::UnusedTrack}},
      {"a memo page with a way on is clean",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           const auto done = w.NewLabel();
           // Unlike the next case, this memo page carries a choice to done, which switches back to
           // normal mode and reaches a halt, so nothing is found.
           w.Op(OpModeMemo);
           w.SetGroup(17);
           w.GlyphRef(glyph);
           Line(w, glyph);
           w.Op(OpMemoPageA);
           w.Op(OpAlignLeft);
           w.SetGroup(12);
           Line(w, glyph);
           w.SetGroup(0);
           w.Choice(done);
           Line(w, glyph);
           w.Op(OpStop);
           w.Bind(done);
           w.Op(OpModeNormal);
           Page(w, glyph);
           w.Op(OpHalt);
         });
       },
       {}},
      {"a memo page with no way on is an endless loop",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           // The memo page has no choice and nothing follows its stop. It is reported as an
           // endless loop, not as a dead end.
           Page(w, glyph);
           w.Op(OpModeMemo);
           w.SetGroup(17);
           Line(w, glyph);
           w.Op(OpMemoPageA);
           w.Op(OpAlignLeft);
           w.SetGroup(12);
           Line(w, glyph);
           w.Op(OpStop);
         });
       },
       {FindingKind::EndlessLoop}},
      {"choices on one page: the first leads on, the second to a dead end",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           // on leads to a page and a halt. stuck leads to a page whose only choice, to nowhere,
           // is set up like the textless choice of the second case, so only that path is a dead
           // end.
           const auto on = w.NewLabel(), stuck = w.NewLabel(), nowhere = w.NewLabel();
           w.Choice(on);
           Line(w, glyph);
           w.Choice(stuck);
           Line(w, glyph);
           w.Op(OpStop);
           w.Bind(on);
           Page(w, glyph);
           w.Op(OpHalt);
           w.Bind(stuck);
           w.Choice(nowhere);
           w.SetGroup(0);
           Page(w, glyph);
           w.Bind(nowhere);
           w.Op(OpHalt);
         });
       },
       {FindingKind::DeadEnd}},
      {"a first page whose only choice leads back to it",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           // The only choice points back to the page that offers it. This is reported as a dead
           // end rather than as an endless loop.
           const auto top = w.NewLabel();
           w.Bind(top);
           w.Choice(top);
           Page(w, glyph);
         });
       },
       {FindingKind::DeadEnd}},
      {"a scene that goes back to its first page is no endless loop",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           // Looping back to the first page, unlike the earlier case that binds top after it, must
           // give no finding.
           const auto top = w.NewLabel();
           w.Bind(top);
           Page(w, glyph);
           Page(w, glyph);
           w.Jump(top);
         });
       },
       {}},
      {"a timed page goes on by itself and its click target is a path too",
       [] {
         return OneBlock([](BlockWriter& w, auto glyph) {
           const auto skip = w.NewLabel();
           // Both the wait running out and a click to skip are walked, and each must end at a halt
           // without a finding.
           w.ClickTarget(skip);
           w.Op(OpModeTimed);
           w.Wait(2000);
           Page(w, glyph);
           w.Op(OpModeNormal);
           Page(w, glyph);
           w.Op(OpHalt);
           w.Bind(skip);
           w.Op(OpModeNormal);
           Page(w, glyph);
           w.Op(OpHalt);
         });
       },
       {}},
  };
}

// Writes each block as Block/DIV<n/16>/Block<n>.dat and each track as a 4-byte RIFF stub under CD,
// then checks dir as a game folder.
class GameCheckTest : public TempDirectory {
 protected:
  CheckReport Check(const Game& game, CheckOptions options = {}) {
    for (const auto& [number, bytes] : game.blocks) {
      const std::string folder = dir + "Block/DIV" + std::to_string(number >> 4) + "/";
      std::filesystem::create_directories(folder);
      Put("Block/DIV" + std::to_string(number >> 4) + "/Block" + std::to_string(number) + ".dat", bytes);
    }
    for (const int track : game.tracks) {
      std::filesystem::create_directories(dir + "CD");
      Put("CD/Track" + std::to_string(track) + ".wav", {'R', 'I', 'F', 'F'});
    }
    return CheckGame(dir, options);
  }
};

// One line per finding, kind then text, shown when an expectation fails.
std::string Describe(const CheckReport& report) {
  std::string text;
  for (const Finding& finding : report.findings) {
    text += std::string(KindName(finding.kind)) + ": " + finding.text + "\n";
  }
  return text;
}

TEST_F(GameCheckTest, EachFindingKindOnItsSmallestGame) {
  for (const Case& row : Cases()) {
    SCOPED_TRACE(row.name);
    // The folder is cleared between rows so that no block or track of an earlier game is seen.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const CheckReport report = Check(row.make());
    std::vector<FindingKind> found;
    for (const Finding& finding : report.findings) found.push_back(finding.kind);
    std::vector<FindingKind> expected = row.expected;
    // Both lists are sorted because the order of the findings is not part of the check.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << Describe(report);
    // Each fixture is small enough that the walk must finish.
    EXPECT_TRUE(report.exhaustive);
  }
}

TEST_F(GameCheckTest, TheWayToAFindingReplaysItsClicksAndWaits) {
  // Page one: two choices; the second leads to a timed page whose wait runs
  // out into an invalid opcode.
  const CheckReport report = Check(OneBlock([](BlockWriter& w, auto glyph) {
    const auto left = w.NewLabel(), right = w.NewLabel();
    w.Choice(left);
    Line(w, glyph);
    w.Choice(right);
    Line(w, glyph);
    w.Op(OpStop);
    w.Bind(left);
    Page(w, glyph);
    w.Op(OpHalt);
    w.Bind(right);
    w.Op(OpModeTimed);
    w.Wait(500);
    Page(w, glyph);
    w.Byte(9);
  }));
  // Exactly one finding is expected: the left path halts cleanly and the right one hits byte 9.
  ASSERT_EQ(report.findings.size(), 1u) << Describe(report);
  const Finding& finding = report.findings[0];
  EXPECT_EQ(finding.kind, FindingKind::InvalidOpcode);
  // No restart lies on this way, so it replays as a single events file.
  const std::vector<std::string> files = EventsFiles(*report.walk, finding);
  ASSERT_EQ(files.size(), 1u);
  // The first turn, a click on the second choice, then the wait: 500 ms from the
  // last reset of the timer (the start), less the two turns since and the
  // turn that passes anyway, and one more: the wait must be passed.
  // The second line's glyph: 24 pixels wide and tall, its hit point at its middle.
  EXPECT_NE(files[0].find("turns 1\npointer 156 "), std::string::npos) << files[0];
  EXPECT_NE(files[0].find("press left\nturns 1\nwait 469\nturns 1\nsnap finding.png"), std::string::npos)
      << files[0];
  // The way text begins with the start, then the click.
  EXPECT_NE(WayText(*report.walk, finding).find("start \u203A click"), std::string::npos);
}

TEST_F(GameCheckTest, ResumeIsWalkedWithAndWithoutASavedBlock) {
  // A click on the title page resumes; waiting enters block 1.
  Game game = OneBlock([](BlockWriter& w, auto glyph) {
    const auto resume = w.NewLabel();
    w.ClickTarget(resume);
    w.Op(OpModeTimed);
    w.Wait(100);
    Page(w, glyph);
    w.Op(OpModeNormal);
    w.ChangeBlock(1);
    w.Bind(resume);
    w.Op(OpModeNormal);
    w.Op(OpResumeBlock);
  });
  BlockWriter one;
  const auto glyph = one.Glyph(Glyph());
  Page(one, glyph);
  one.Op(OpHalt);
  game.blocks[1] = one.Finish();
  const CheckReport report = Check(game);
  EXPECT_FALSE(report.HasErrors()) << Describe(report);
  // From no save file, and from the save that entering block 1 wrote.
  ASSERT_EQ(report.walk->starts.size(), 2u);
  EXPECT_EQ(report.walk->starts[1].savedBlock, 1u);
  bool resumedIntoBlockOne = false;
  for (size_t s = 0; s < report.walk->states.size(); ++s) {
    const WalkState& state = report.walk->states[s];
    // Every state under start 1 in block 1 that has a parent must replay as two runs and name the
    // restart in its way text.
    if (state.start != 1 || state.block != 1 || state.parent < 0) continue;
    Finding there;
    there.state = static_cast<int32_t>(s);
    resumedIntoBlockOne = true;
    EXPECT_EQ(EventsFiles(*report.walk, there).size(), 2u);
    EXPECT_NE(WayText(*report.walk, there).find("close and start again"), std::string::npos);
  }
  // This fails if no such state exists, so the loop above cannot pass by finding nothing.
  EXPECT_TRUE(resumedIntoBlockOne);
}

TEST_F(GameCheckTest, AWalkCutShortSaysSo) {
  // Twenty pages need more than 5 states, so with 5 as the first option the report must count
  // exactly 5 states and say the walk was not exhaustive.
  const CheckReport report = Check(OneBlock([](BlockWriter& w, auto glyph) {
                                     for (int i = 0; i < 20; ++i) Page(w, glyph);
                                     w.Op(OpHalt);
                                   }),
                                   CheckOptions{5, false});
  EXPECT_FALSE(report.exhaustive);
  EXPECT_EQ(report.summary.states, 5u);
}

TEST(DemoCheck, TheDemoIsClean) {
  // The build supplies WASHI_DEMO_GAME_DIR. The demo must be walked fully with no findings and
  // must enter 3 blocks.
  const CheckReport report = CheckGame(std::string(WASHI_DEMO_GAME_DIR) + "/", CheckOptions{});
  EXPECT_TRUE(report.exhaustive);
  EXPECT_TRUE(report.findings.empty()) << Describe(report);
  EXPECT_EQ(report.summary.blocksEntered, 3u);
}

}  // namespace
}  // namespace washi::check
