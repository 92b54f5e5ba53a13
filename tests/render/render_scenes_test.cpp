/*
 * Runs the real renderer over small scripted scenes and checks what it leaves behind. Each test
 * builds one or two script blocks with BlockWriter, stores them through PutBlock, runs Render with
 * an event script of turns, pointer moves, presses, dumps and snaps, then checks the JSON state
 * dumps, the save file bytes and the golden frames. Render also repeats every run with
 * --skip-resting-turns and compares the two, so each check here must hold both ways. A second
 * Render in the same test starts from the save folder the first one left, which is how the memo
 * and block tests check what a restart reads back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/utf8_path.h"
#include "format/save_file_image.h"
#include "render_fixture.h"
#include "renderer/scene_memory.h"
#include "scene_builders.h"

namespace washi {
namespace {

using testing::JsonValue;
using testing::PatternGlyph;
using testing::RenderFixture;

using RenderScenes = RenderFixture;

// Reads `key` from each object of a dump list in list order, so comparing the result with a vector
// checks the count, the order and the values at once.
std::vector<int64_t> Column(const JsonValue& list, const char* key) {
  std::vector<int64_t> values;
  for (const JsonValue& item : list.items) values.push_back(item[key].number);
  return values;
}

// Three lines, left, centred and right aligned, that fade in one after the other.
TEST_F(RenderScenes, APageFadesInLineByLine) {
  // The block opens with a jump past the glyph definitions to the label bound after them; the
  // script proper begins at that label.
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
  PutBlock(0, writer.Finish());

  // The turn counts add up, so the three dumps are taken after turns 1, 6 and 30.
  const testing::CommandResult result = Render(
      "turns 1\nsnap fade-1.png\ndump fade-1.json\n"
      "turns 5\nsnap fade-6.png\ndump fade-6.json\n"
      "turns 24\nsnap fade-30.png\ndump fade-30.json\n");
  ASSERT_EQ(result.status, 0) << result.err;

  const JsonValue first = Dump("fade-1.json");
  // 14 runs are the 5 + 3 + 6 glyph references of the three lines.
  ASSERT_EQ(first["RunCount"].number, 14);
  EXPECT_EQ(Column(first["GlyphRuns"], "Y"),
            std::vector<int64_t>({106, 106, 106, 106, 106, 140, 140, 140, 174, 174, 174, 174, 174, 174}));
  // Each glyph takes 26 pixels (24 wide plus a 2-pixel gap) on a 448-pixel line starting at x 144:
  // the centred line of three starts at 144 + (448 - 78) / 2 = 329, and the right-aligned line of
  // six starts at 144 + 448 - 156 = 436.
  EXPECT_EQ(Column(first["GlyphRuns"], "X"),
            std::vector<int64_t>({144, 170, 196, 222, 248, 329, 355, 381, 436, 462, 488, 514, 540, 566}));
  EXPECT_EQ(first["NextFade"].number, -12);
  struct Moment {
    const char* dump;
    int64_t line1, line2, line3;
  };
  // Fade rises by one per turn and stops at 16, and each line starts four lower than the line
  // before it: turn 1 gives 1, -3, -7, turn 6 gives 6, 2, -2, and by turn 30 all three lines have
  // reached 16.
  for (const Moment& moment : {Moment{"fade-1.json", 1, -3, -7}, Moment{"fade-6.json", 6, 2, -2},
                               Moment{"fade-30.json", 16, 16, 16}}) {
    const std::vector<int64_t> fades = Column(Dump(moment.dump)["GlyphRuns"], "Fade");
    const std::vector<int64_t> expected = {
        moment.line1, moment.line1, moment.line1, moment.line1, moment.line1, moment.line2, moment.line2,
        moment.line2, moment.line3, moment.line3, moment.line3, moment.line3, moment.line3, moment.line3};
    EXPECT_EQ(fades, expected) << moment.dump;
  }
  ExpectGolden("fade-1.png", "fade-in-turn-1");
  ExpectGolden("fade-6.png", "fade-in-turn-6");
  ExpectGolden("fade-30.png", "fade-in-turn-30");
}

// A question and two choices; the pointer lights up the second, a click takes it.
TEST_F(RenderScenes, AChoiceLightsUpUnderThePointerAndAClickFollowsIt) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  const auto first = writer.NewLabel();
  const auto second = writer.NewLabel();
  writer.Jump(start);
  BlockWriter::Label glyphs[4];
  for (int i = 0; i < 4; ++i) glyphs[i] = writer.Glyph(PatternGlyph(i));
  // The 120 by 80 picture is shown only on the second choice's branch, so a layer showing after
  // the click proves that branch ran.
  const auto picture = writer.Picture(testing::BandPicture(120, 80));
  writer.Bind(start);
  for (int i : {0, 1, 2}) writer.GlyphRef(glyphs[i]);
  writer.Op(OpAlignLeft);
  // Each Choice opens a new group for the glyphs that follow it, so the question is group 0 and
  // the two choices are groups 1 and 2.
  writer.Choice(first);
  writer.GlyphRef(glyphs[3]);
  writer.GlyphRef(glyphs[3]);
  writer.Op(OpAlignLeft);
  writer.Choice(second);
  writer.GlyphRef(glyphs[2]);
  writer.GlyphRef(glyphs[2]);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  // Each offset is taken right before its label is bound, so it equals the value the label table
  // must hold for that choice.
  const Position firstOffset = writer.Offset();
  writer.Bind(first);
  writer.GlyphRef(glyphs[0]);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  const Position secondOffset = writer.Offset();
  writer.Bind(second);
  // The x position 400 and alpha 32 given here are the values the clicked dump expects on layer 0.
  writer.ShowPicture(picture, 400, 200, 32, 0);
  for (int i = 0; i < 3; ++i) writer.GlyphRef(glyphs[1]);
  writer.Op(OpAlignCentre);
  writer.Op(OpStop);
  PutBlock(0, writer.Finish());

  // The second choice's first glyph is at (144, 174): hit point (156, 186).
  const testing::CommandResult result = Render(
      "turns 20\npointer 160 190\nturns 1\ndump hover.json\nsnap hover.png\n"
      "press left\nturns 1\ndump clicked.json\nturns 20\nsnap clicked.png\n");
  ASSERT_EQ(result.status, 0) << result.err;

  const JsonValue hover = Dump("hover.json");
  // After 20 turns everything has faded in; one more turn with the pointer inside the second
  // choice makes group 2 the hovered and current group.
  EXPECT_EQ(hover["HoverGroup"].number, 2);
  EXPECT_TRUE(hover["ChoicesOpen"].boolean);
  EXPECT_EQ(hover["CurrentGroup"].number, 2);
  // The label table has ten entries: the two choices fill entries 1 and 2 with their targets'
  // offsets, and entry 0 and entries 3 to 9 stay null.
  const JsonValue& labels = hover["LabelTable"];
  ASSERT_EQ(labels.items.size(), 10u);
  EXPECT_TRUE(labels[0].IsNull());
  EXPECT_EQ(labels[1].number, firstOffset);
  EXPECT_EQ(labels[2].number, secondOffset);
  for (size_t i = 3; i < 10; ++i) EXPECT_TRUE(labels[i].IsNull()) << i;
  // The choice not under the pointer is held at fade 8, while the question and the hovered choice
  // stand at 16.
  EXPECT_EQ(Column(hover["GlyphRuns"], "Group"), std::vector<int64_t>({0, 0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(Column(hover["GlyphRuns"], "Fade"), std::vector<int64_t>({16, 16, 16, 8, 8, 16, 16}));
  // Layout item 5 is the first glyph of the second choice, after the question's three items and
  // the first choice's two; its hit point lies 12 pixels in from the glyph's corner on both axes.
  EXPECT_EQ(Column(hover["LayoutItems"], "HitX")[5], 156);
  EXPECT_EQ(Column(hover["LayoutItems"], "HitY")[5], 186);

  const JsonValue clicked = Dump("clicked.json");
  // One turn after the press is enough: the page now starts at the second choice's target, the
  // choices are closed, and the three centred glyphs are the only runs.
  EXPECT_EQ(clicked["PageStart"].number, secondOffset);
  EXPECT_FALSE(clicked["ChoicesOpen"].boolean);
  EXPECT_FALSE(clicked["ClickPending"].boolean);
  EXPECT_EQ(clicked["RunCount"].number, 3);
  EXPECT_TRUE(clicked["Layers"][0]["Shown"].boolean);
  EXPECT_EQ(clicked["Layers"][0]["X"].number, 400);
  EXPECT_EQ(clicked["Layers"][0]["Alpha"].number, 32);

  ExpectGolden("hover.png", "choice-hover");
  ExpectGolden("clicked.png", "choice-clicked");
}

// A timed page goes on by itself once its wait has run out; the next one
// waits for a click that jumps to its click target.
TEST_F(RenderScenes, ATimedPageAdvancesByItselfAndAClickGoesToTheClickTarget) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  const auto target = writer.NewLabel();
  writer.Jump(start);
  const auto glyph = writer.Glyph(PatternGlyph(3));
  writer.Bind(start);
  // Timed mode reports EngineMode 3 in the dumps; OpModeNormal on the target page brings it back
  // to 0.
  writer.Op(OpModeTimed);
  writer.PlayTrack(3);
  writer.Wait(100);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  // The second page begins at the LoopTrack request, which is why its elapsed time is back at 0 on
  // the turn it starts.
  const Position secondPage = writer.Offset();
  writer.LoopTrack(7);
  writer.ClickTarget(target);
  writer.Wait(60000);
  writer.GlyphRef(glyph);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  writer.Op(OpHalt);  // a plain continue would end here
  const Position targetOffset = writer.Offset();
  writer.Bind(target);
  writer.Op(OpModeNormal);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignCentre);
  writer.Op(OpStop);
  PutBlock(0, writer.Finish());

  // Frame k sees 16k ms: 96 after seven frames (still waiting), 112 on the eighth.
  const testing::CommandResult result = Render(
      "turns 7\ndump t7.json\nturns 1\ndump t8.json\nturns 100\ndump waiting.json\n"
      "press left\nturns 1\ndump clicked.json\n");
  ASSERT_EQ(result.status, 0) << result.err;

  // After seven turns 96 ms have passed against a 100 ms wait, so the first page is still up and
  // has no click target.
  const JsonValue t7 = Dump("t7.json");
  EXPECT_EQ(t7["PageStart"].number, 0);
  EXPECT_EQ(t7["EngineMode"].number, 3);
  EXPECT_EQ(t7["WaitTime"].number, 100);
  EXPECT_EQ(t7["ElapsedMs"].number, 96);
  EXPECT_TRUE(t7["ClickTarget"].IsNull());

  const JsonValue t8 = Dump("t8.json");
  EXPECT_EQ(t8["PageStart"].number, secondPage);
  EXPECT_EQ(t8["WaitTime"].number, 60000);
  EXPECT_EQ(t8["ElapsedMs"].number, 0) << "the loop request restarts the time";
  EXPECT_EQ(t8["ClickTarget"].number, targetOffset);
  EXPECT_EQ(t8["RunCount"].number, 2);

  // One hundred more turns give 100 × 16 = 1600 ms, far below the 60000 ms wait, so only the click
  // can move this page on.
  const JsonValue waiting = Dump("waiting.json");
  EXPECT_EQ(waiting["PageStart"].number, secondPage);
  EXPECT_EQ(waiting["ElapsedMs"].number, 1600);

  const JsonValue clicked = Dump("clicked.json");
  EXPECT_EQ(clicked["PageStart"].number, targetOffset);
  EXPECT_EQ(clicked["EngineMode"].number, 0);
  // A single centred glyph lands at 144 + (448 - 24 - 2) / 2 = 355.
  EXPECT_EQ(clicked["GlyphRuns"][0]["X"].number, 144 + (448 - 24 - 2) / 2);
  // The track list keeps the requests in the order the script made them, as pairs of kind and
  // track number.
  const JsonValue& tracks = clicked["Tracks"];
  ASSERT_EQ(tracks.items.size(), 2u);
  EXPECT_EQ(tracks[0][0].text, "play");
  EXPECT_EQ(tracks[0][1].number, 3);
  EXPECT_EQ(tracks[1][0].text, "loop");
  EXPECT_EQ(tracks[1][1].number, 7);
}

// A glyph record of exactly 512 bytes (22 bytes a row, 23 rows) fills a memo
// slot whole, so the save file is known to the last byte.
GlyphSpec SlotSizedGlyph(uint8_t seed) {
  // 22 × 23 = 506 ink bytes, which together with the record's other bytes make up the 512 the memo
  // test asserts.
  GlyphSpec glyph;
  glyph.Advance = 46;
  glyph.BytesPerRow = 22;
  glyph.Rows = 23;
  // The seed makes each glyph's ink different, so the saved slots show which glyph was stored;
  // OR-ing in 0x11 keeps every ink byte nonzero.
  for (int i = 0; i < 22 * 23; ++i) glyph.Ink.push_back(static_cast<uint8_t>((i * 7 + seed) | 0x11));
  return glyph;
}

// A memo page: three storable glyphs (groups 17..19), a delete glyph (12),
// the list of page A, and a save after every rebuild.
std::vector<uint8_t> MemoBlock(std::vector<uint8_t>* recordA, std::vector<uint8_t>* recordC) {
  // The same scene serves the memo test and the dump-key test; the record pointers may be null
  // when the caller needs no expected bytes.
  BlockWriter writer;
  const auto start = writer.NewLabel();
  writer.Jump(start);
  const auto a = writer.Glyph(SlotSizedGlyph(1));
  const auto b = writer.Glyph(SlotSizedGlyph(2));
  const auto c = writer.Glyph(SlotSizedGlyph(3));
  const auto remove = writer.Glyph(PatternGlyph(1));
  writer.Bind(start);
  writer.Op(OpModeMemo);
  // SetGroup is called only once here, yet the dumps show a, b and c in groups 17, 18 and 19.
  writer.SetGroup(17);
  writer.GlyphRef(a);
  writer.GlyphRef(b);
  writer.GlyphRef(c);
  writer.Op(OpAlignLeft);
  writer.SetGroup(12);
  writer.GlyphRef(remove);
  writer.Op(OpAlignLeft);
  writer.SetGroup(0);
  // OpMemoPageA adds the list of page A's memos followed by a marker item, which is the fifth
  // layout item in the start dump.
  writer.Op(OpMemoPageA);
  writer.Op(OpAlignLeft);
  writer.Op(OpSaveMemos);
  writer.Op(OpStop);
  // The expected records are built from the same specs as the glyphs in the block, so they match
  // what the renderer stores.
  if (recordA) *recordA = GlyphRecordBytes(SlotSizedGlyph(1));
  if (recordC) *recordC = GlyphRecordBytes(SlotSizedGlyph(3));
  return writer.Finish();
}

// The scene stores a, stores c, deletes one memo, checks the save file byte for byte, then starts
// again from the same save folder to read the store back.
TEST_F(RenderScenes, AMemoPageStoresAndDeletesGlyphsAndSavesThemByteForByte) {
  std::vector<uint8_t> recordA, recordC;
  PutBlock(0, MemoBlock(&recordA, &recordC));
  ASSERT_EQ(recordA.size(), 512u);

  // Glyphs a, b, c stand at x 144, 192, 240 (advance 46 + 2): hit points
  // (167, 117), (215, 117), (263, 117); the delete glyph's is (156, 151).
  const testing::CommandResult result = Render(
      "turns 2\ndump start.json\n"
      "pointer 167 117\npress left\nturns 1\n"
      "pointer 263 117\npress left\nturns 1\ndump two.json\n"
      "pointer 156 151\npress left\nturns 1\ndump deleted.json\n"
      "pointer 600 20\nturns 20\nsnap memo.png\n");
  ASSERT_EQ(result.status, 0) << result.err;

  const JsonValue started = Dump("start.json");
  // The fifth item is the memo marker, which reports 0xFFFF as its HitX.
  EXPECT_EQ(Column(started["LayoutItems"], "HitX"), std::vector<int64_t>({167, 215, 263, 156, 0xFFFF}));
  EXPECT_EQ(Column(started["LayoutItems"], "HitY")[3], 151);
  EXPECT_EQ(Column(started["LayoutItems"], "Group"), std::vector<int64_t>({17, 18, 19, 12, 0}));
  EXPECT_EQ(started["LayoutItems"][4]["Kind"].number, 3);
  EXPECT_TRUE(started["LayoutItems"][4]["Glyph"].IsNull()) << "a memo marker has no glyph";
  EXPECT_EQ(started["CaretX"].number, 144) << "the caret stands at the marker";

  const JsonValue two = Dump("two.json");
  // Two stores put two memos on page A, and the list adds two layout items, whose memo offsets are
  // 0 and 512, one slot apart.
  EXPECT_EQ(two["MemoCountA"].number, 2);
  EXPECT_EQ(two["MemoIndex"].number, 2);
  // The page lists both memos from the memo store, then the marker.
  const JsonValue& items = two["LayoutItems"];
  ASSERT_EQ(items.items.size(), 7u);
  EXPECT_EQ(items[4]["Glyph"]["memo"].number, 0);
  EXPECT_EQ(items[5]["Glyph"]["memo"].number, 512);
  EXPECT_TRUE(items[6]["Glyph"].IsNull());
  EXPECT_EQ(two["GlyphRuns"][4]["Bitmap"]["memo"].number, 3);

  // The delete removes the memo stored last, c, so one memo and six layout items remain.
  const JsonValue deleted = Dump("deleted.json");
  EXPECT_EQ(deleted["MemoCountA"].number, 1);
  EXPECT_EQ(deleted["MemoIndex"].number, 1);
  EXPECT_EQ(deleted["ItemCount"].number, 6);

  // The file: the icon, then the store with its header over slot 0's first
  // 16 bytes and slot 0 whole in the spare block; slot 1 keeps the deleted memo.
  uint8_t memo[MemoStoreSize] = {};
  // Slot 0 holds a and slot 1 still holds c's bytes after the delete; a is also copied at offset
  // 4096.
  std::copy(recordA.begin(), recordA.end(), memo);
  std::copy(recordC.begin(), recordC.end(), memo + 512);
  std::copy(recordA.begin(), recordA.end(), memo + 4096);
  const uint8_t header[16] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  // The header is copied after slot 0's record so that it replaces slot 0's first 16 bytes, as the
  // file has them.
  std::copy(std::begin(header), std::end(header), memo);
  const SaveFileImage expected = BuildSaveFileImage(memo);
  const std::vector<uint8_t> file = Bytes(testing::SaveFileIn(saveDir));
  ASSERT_EQ(file.size(), 16384u);
  // ASSERT stops at the first differing byte and names its offset, instead of reporting thousands
  // of failures.
  for (size_t i = 0; i < file.size(); ++i) {
    ASSERT_EQ(file[i], expected[i]) << "save file byte " << i;
  }

  ExpectGolden("memo.png", "memo-page");

  // The next start reads the store back: the page lists memo a again.
  const testing::CommandResult again = Render("turns 1\ndump again.json\n");
  ASSERT_EQ(again.status, 0) << again.err;
  // The restart's single turn already shows the stored memo a back on page A.
  const JsonValue restarted = Dump("again.json");
  EXPECT_EQ(restarted["MemoCountA"].number, 1);
  EXPECT_EQ(restarted["MemoIndex"].number, 1);
  EXPECT_EQ(restarted["LayoutItems"][4]["Glyph"]["memo"].number, 0);
}

// A click runs on into OpChangeBlock: block 1 is loaded, recorded and saved.
TEST_F(RenderScenes, ABlockChangeLoadsTheNewBlockAndRecordsItInTheSaveFile) {
  BlockWriter first;
  const auto start = first.NewLabel();
  first.Jump(start);
  const auto box = first.Glyph(PatternGlyph(0));
  first.Bind(start);
  first.GlyphRef(box);
  first.GlyphRef(box);
  first.Op(OpAlignLeft);
  first.Op(OpStop);
  // The ChangeBlock sits after OpStop, so only the click lets the script run on into it.
  first.ChangeBlock(1);
  PutBlock(0, first.Finish());

  BlockWriter second;
  const auto secondStart = second.NewLabel();
  second.Jump(secondStart);
  const auto disc = second.Glyph(PatternGlyph(3));
  const auto picture = second.Picture(testing::BandPicture(160, 96));
  second.Bind(secondStart);
  // Taken after Bind and checked to be nonzero below, this offset shows that PageStart 0 after the
  // change is the block's first byte and not its start label.
  const Position secondStartOffset = second.Offset();
  second.ShowPicture(picture, 240, 180, 64, 0);
  for (int i = 0; i < 3; ++i) second.GlyphRef(disc);
  second.Op(OpAlignCentre);
  second.Op(OpStop);
  PutBlock(1, second.Finish());

  // Two turns settle block 0, the press runs into the block change, and one turn later the new
  // block is in place.
  const testing::CommandResult result =
      Render("turns 2\ndump before.json\npress left\nturns 1\ndump after.json\nturns 10\nsnap block1.png\n");
  ASSERT_EQ(result.status, 0) << result.err;

  const JsonValue before = Dump("before.json");
  EXPECT_EQ(before["BlockNumber"].number, 0);
  const JsonValue after = Dump("after.json");
  EXPECT_EQ(after["BlockNumber"].number, 1);
  EXPECT_EQ(after["LoadedBlock"].number, 1);
  EXPECT_EQ(after["PageStart"].number, 0) << "a block change restarts the page at the new block";
  // ScriptPos equal to the block's full size means the script ran to the end of block 1.
  EXPECT_EQ(after["ScriptPos"].number, static_cast<int64_t>(second.Finish().size()));
  EXPECT_EQ(after["RunCount"].number, 3);
  EXPECT_TRUE(after["Layers"][0]["Shown"].boolean);
  EXPECT_NE(secondStartOffset, 0u);

  const std::vector<uint8_t> file = Bytes(testing::SaveFileIn(saveDir));
  ASSERT_EQ(file.size(), 16384u);
  // The save file records the block entered as the four bytes at offset 8192, which the restart
  // below reads back as SavedBlockNumber.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 8192, file.begin() + 8196),
            std::vector<uint8_t>({1, 0, 0, 0}));

  ExpectGolden("block1.png", "block-change");

  // The next start knows the block last entered.
  const testing::CommandResult again = Render("dump again.json\n");
  ASSERT_EQ(again.status, 0) << again.err;
  // A Render with no turns still loads the save file, so the dump already shows the block
  // recorded.
  EXPECT_EQ(Dump("again.json")["SavedBlockNumber"].number, 1);
}

// Each case fails only after the press: the snap before it must exist, and no command after the
// failing turn may run.
TEST_F(RenderScenes, RuntimeErrorsStopTheCommandsWithStatusOneNamingTheFile) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    std::string says;
    bool saveNameIsADirectory;
  };
  BlockWriter missingBlock;
  missingBlock.Op(OpStop);
  missingBlock.ChangeBlock(5);
  BlockWriter saving;
  saving.Op(OpStop);
  saving.Op(OpSaveMemos);
  saving.Op(OpStop);
  const std::vector<Case> cases = {
      {"a block that is not there", missingBlock.Finish(), "Block/DIV0/Block5.dat", false},
      {"a save file that cannot be written", saving.Finish(), "ユーザー情報.ico", true},
  };
  for (const Case& test : cases) {
    // Clearing leftovers keeps each case separate; a before.png left by an earlier case would
    // otherwise pass this case's existence check.
    std::filesystem::remove_all(outDir);
    std::filesystem::remove_all(files::Utf8Path(testing::SaveFileIn(saveDir)));
    // Creating a folder below the save file's name makes that name a directory, so saving over it
    // fails.
    if (test.saveNameIsADirectory)
      std::filesystem::create_directories(files::Utf8Path(testing::SaveFileIn(saveDir) + "/x"));
    PutBlock(0, test.block);
    const testing::CommandResult result =
        Render("turns 1\nsnap before.png\npress left\nturns 1\nsnap after.png\ndump after.json\n");
    EXPECT_EQ(result.status, 1) << test.what << "\n" << result.err;
    // The error text must name the file involved: the block's path for the missing block, the save
    // file's name for the failed save.
    EXPECT_NE(result.err.find(test.says), std::string::npos) << test.what << "\n" << result.err;
    EXPECT_TRUE(Exists(outDir + "before.png")) << test.what;
    EXPECT_FALSE(Exists(outDir + "after.png")) << test.what << ": commands after the error ran";
    EXPECT_FALSE(Exists(outDir + "after.json")) << test.what;
  }
}

TEST_F(RenderScenes, AnInvalidOpcodeHaltsTheSceneButNotTheRunner) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  writer.Jump(start);
  const auto glyph = writer.Glyph(PatternGlyph(2));
  writer.Bind(start);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.GlyphRef(glyph);  // pending when the scene halts: never laid out
  // Byte 5 is the opcode the script cannot run; the error message reports it by that number.
  writer.Byte(5);
  PutBlock(0, writer.Finish());
  // The runner must survive the halt: status 0, the message on stderr, and the later dump and snap
  // still written.
  const testing::CommandResult result = Render("turns 3\npress left\nturns 2\ndump s.json\nsnap s.png\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("無効命令発見5"), std::string::npos) << result.err;
  const JsonValue state = Dump("s.json");
  // A halted scene reports EngineMode 4.
  EXPECT_EQ(state["EngineMode"].number, 4);
  // The message is recorded only once, although the press and the turns after it come after the
  // halt.
  ASSERT_EQ(state["Messages"].items.size(), 1u) << "shown once; later clicks start nothing";
  EXPECT_EQ(state["Messages"][0].text, "無効命令発見5");
  EXPECT_EQ(state["RunCount"].number, 1);
  // Two items, one laid out and one pending: the glyph referenced before the bad byte is counted
  // but never becomes a run.
  EXPECT_EQ(state["ItemCount"].number, 2);
  EXPECT_EQ(state["PendingCount"].number, 1);
  EXPECT_TRUE(state["ClickPending"].boolean) << "a halted scene leaves the click pending";
  EXPECT_TRUE(Exists(outDir + "s.png"));
}

// Checks the dump's schema: every named key is present once with the given JSON type, and the
// listed objects carry exactly the listed fields.
TEST_F(RenderScenes, TheStateDumpHasEveryNameWithItsType) {
  PutBlock(0, MemoBlock(nullptr, nullptr));
  const testing::CommandResult result = Render("turns 1\ndump s.json\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const JsonValue state = Dump("s.json");
  using Type = JsonValue::Type;
  struct Key {
    const char* name;
    Type type;
  };
  const Key keys[] = {
      {"EngineMode", Type::Number},
      {"AlignMode", Type::Number},
      {"BlockNumber", Type::Number},
      {"SavedBlockNumber", Type::Number},
      {"ScriptPos", Type::Number},
      {"PageStart", Type::Number},
      {"ClickTarget", Type::Null},
      {"CurrentGroup", Type::Number},
      {"ChoicesOpen", Type::Bool},
      {"WaitTime", Type::Number},
      {"ElapsedMs", Type::Number},
      {"LastTick", Type::Number},
      {"StopRun", Type::Bool},
      {"ClickPending", Type::Bool},
      {"LayerAlphaLimit", Type::Number},
      {"NextFade", Type::Number},
      {"ItemCount", Type::Number},
      {"PendingCount", Type::Number},
      {"LineStart", Type::Number},
      {"LineWidth", Type::Number},
      {"LineHeight", Type::Number},
      {"PenX", Type::Number},
      {"PenY", Type::Number},
      {"LabelTable", Type::Array},
      {"HoverGroup", Type::Number},
      {"CaretX", Type::Number},
      {"CaretY", Type::Number},
      {"FrameCounter", Type::Number},
      {"RunCount", Type::Number},
      {"GlyphRuns", Type::Array},
      {"LayoutItems", Type::Array},
      {"Layers", Type::Array},
      {"MemoCountA", Type::Number},
      {"MemoCountB", Type::Number},
      {"MemoIndex", Type::Number},
      {"Tracks", Type::Array},
      {"Messages", Type::Array},
  };
  for (const Key& key : keys) {
    // ASSERT stops the test on a missing key before its type is read.
    ASSERT_EQ(state.members.count(key.name), 1u) << key.name;
    EXPECT_EQ(state[key.name].type, key.type) << key.name;
  }
  // These values come from the first turn of the memo scene: a layer alpha limit of 64, and
  // NextFade 0 as the message explains.
  EXPECT_EQ(state["LayerAlphaLimit"].number, 64);
  EXPECT_EQ(state["NextFade"].number, 0) << "the first run starts in normal mode; memo lines keep their fade";
  auto keysOf = [](const JsonValue& object) {
    return std::set<std::string>(object.keys.begin(), object.keys.end());
  };
  // Comparing whole key sets fails on a field added to or dropped from the dump, not only on one
  // that is missing.
  EXPECT_EQ(keysOf(state["GlyphRuns"][0]), (std::set<std::string>{"Bitmap", "X", "Y", "Fade", "Group"}));
  EXPECT_EQ(keysOf(state["LayoutItems"][0]), (std::set<std::string>{"Glyph", "Kind", "BreakFlags", "Units",
                                                                    "Width", "Group", "HitX", "HitY"}));
  ASSERT_EQ(state["Layers"].items.size(), 4u);
  EXPECT_EQ(keysOf(state["Layers"][3]),
            (std::set<std::string>{"Slot", "PrevSlot", "X", "Y", "PrevX", "PrevY", "Alpha", "PrevAlpha",
                                   "FadeStep", "Shown", "PrevShown"}));
  // The last of the four layers reports slots 6 and 7, alpha 255, and is not shown, since the
  // scene shows no picture.
  EXPECT_EQ(state["Layers"][3]["Slot"].number, 6);
  EXPECT_EQ(state["Layers"][3]["PrevSlot"].number, 7);
  EXPECT_EQ(state["Layers"][3]["Alpha"].number, 255);
  EXPECT_FALSE(state["Layers"][3]["Shown"].boolean);
}

}  // namespace
}  // namespace washi
