// Every mistake in a source is reported at its line and column with a plain
// sentence, and nothing is compiled.

#include <gtest/gtest.h>

#include "tests/compiler/compiler_fixture.h"

namespace washi::testing {
namespace {

// Builds over-limit sources by joining `text` `count` times; a count of zero or less gives an
// empty string. For example, Repeat("か", 33) gives 33 kana, one more than the 32 a ruby reading
// may hold.
std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// One mistake in a source for block 0, and the first error it must raise. `where` is checked
// against what follows "block0.txt:" in the diagnostic's text, and `message` only has to appear
// somewhere in the message.
struct ErrorCase {
  const char* name;
  std::string source;
  std::string where;    // "line:column"
  std::string message;  // a part of the sentence
};

class SourceErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The fixture is the same for every case, so only `c.source` decides which error comes. Block 1
// and track 3 exist, ☃ is missing from the font, wide.png is 600 x 10 and small.png is 10 x 10.
// Names outside these, such as moon.png, track 4 or block 7, are missing on purpose.
TEST_P(SourceErrorTest, IsReportedAtItsPlace) {
  const ErrorCase& c = GetParam();
  SceneFixture fixture;
  fixture.Block(0, c.source).Block(1, "一\n").Track(3);
  fixture.glyphs.missing = {U'☃'};
  fixture.pictures.files["wide.png"] = SolidPicture(600, 10);
  fixture.pictures.files["small.png"] = SolidPicture(10, 10);
  const scene::CompiledScene compiled = fixture.Compile();
  // Only the first error is checked, so a source may raise more. No block may be compiled once
  // there is any error.
  ASSERT_FALSE(compiled.Errors.empty()) << "no error for: " << c.source;
  EXPECT_TRUE(compiled.Blocks.empty());
  const scene::Diagnostic& first = compiled.Errors.front();
  const std::string text = first.Text();
  // The text starts "file:line:column: ", so cutting at the first ": " leaves, for example,
  // "block0.txt:2:3".
  EXPECT_EQ(text.substr(0, text.find(": ")), "block0.txt:" + c.where) << text;
  EXPECT_NE(first.Message.find(c.message), std::string::npos) << text;
}

const ErrorCase kErrors[] = {
    {"UnknownCommand", "あ\nいう[wiat 500]\n", "2:3", "unknown command [wiat]; did you mean [wait]?"},
    {"UnknownCommandFarFromAny", "[sparkle]\n", "1:1", "unknown command [sparkle]"},
    // Two letters more or fewer is as far as a suggestion reaches.
    {"UnknownCommandTwoLettersLonger", "[waitxx 5]\n", "1:1",
     "unknown command [waitxx]; did you mean [wait]?"},
    {"UnknownCommandTwoLettersShorter", "[justi]\n", "1:1",
     "unknown command [justi]; did you mean [justify]?"},
    {"MissingArgument", "[wait]\n", "1:1", "[wait] needs a number of milliseconds"},
    {"NotANumber", "[play x3]\n", "1:7", "'x3' is not a whole number"},
    {"OutOfRange", "[wait 70000]\n", "1:7", "out of range; it must be 0 to 65535"},
    {"ExtraArgument", "[stop now]\n", "1:7", "[stop] takes no arguments; 'now' is extra"},
    {"UnknownOption", "[picture small.png size=3]\n", "1:25", "[picture] has no option 'size'"},
    {"LayerAboveThree", "[picture small.png layer=4]\n", "1:26",
     "layer 4 is out of range; it must be 0 to 3"},
    {"UnknownMode", "[mode fast]\n", "1:7", "unknown mode 'fast'"},
    {"UnclosedCommand", "あ[wait 5\n", "1:2", "this [ has no closing ]"},
    {"EmptyCommand", "[]\n", "1:1", "an empty command"},
    {"MissingLabelOfAChoice", "[choice nowhere]右\n", "1:1", "*nowhere, which this block does not define"},
    {"MissingLabelOfAJump", "あ\n[jump nowhere]\n", "2:1", "*nowhere"},
    {"MissingLabelOfAClickTarget", "[click-target gone]\n", "1:1", "*gone"},
    {"DuplicateLabel", "*a\nあ\n*a\n", "3:1", "label *a is already defined on line 1"},
    {"LabelWithoutName", "*\n", "1:1", "a label needs a name"},
    {"TenChoicesOnAPage", "*a\n" + Repeat("[choice a]選", 10) + "\n", "2:100",
     "more than nine choices on one page"},
    {"RubyReadingOverThirtyTwo", "漢《" + Repeat("か", 33) + "》\n", "1:2", "at most 32 fit"},
    {"RubyBaseOverThirtyTwo", "｜" + Repeat("字", 33) + "《じ》\n", "1:1", "at most 32 fit"},
    {"RubyWithoutBase", "あい《よみ》\n", "1:3", "《 follows no kanji"},
    {"RubyWithoutEnd", "漢字《かんじ\n", "1:3", "no closing 》"},
    {"EmptyReading", "漢字《》\n", "1:3", "an empty ruby reading"},
    {"BaseMarkWithoutReading", "｜漢字\n", "1:1", "｜ must be followed by the base text and its 《reading》"},
    {"RubyReadingTooWideForThePage", "｜漢《" + Repeat("か", 32) + "》\n", "1:1",
     "too wide to stay on the page"},
    {"RubyTooWideForALine", "｜" + Repeat("漢", 24) + "《かん》\n", "1:1",
     "a ruby base must fit on one line, and this one (24 characters) is too long: at most 23"},
    // Wherever it stands: after text, and before a mark that may not start a line.
    {"RubyTooWideAfterText", "長い｜" + Repeat("あ", 30) + "《よみ》。\n", "1:3",
     "this one (30 characters) is too long: at most 23 characters of this size fit"},
    {"NoPlaceLeftToBreak", Repeat("」", 40) + "\n", "1:23", "no place to end this line is left"},
    {"PageOverTwoHundredFiftySixItems", Repeat("a ", 140) + "\n", "1:261", "more than 256 layout items"},
    {"PageDrawingOverTwoHundredFiftyFiveGlyphs",
     Repeat("｜" + Repeat("字", 20) + "《" + Repeat("じ", 32) + "》\n", 5), "5:1", "more than 255 glyphs"},
    {"PageRunningPastTheBottom", Repeat("あいう\n", 9), "9:1", "would run past the bottom of the page"},
    // A line of low marks moves the pen down less than its glyphs reach.
    {"PageBottomCountsLowGlyphs", Repeat("あ\n", 6) + Repeat("。\n", 4), "10:1", "would run past the bottom"},
    {"PickGroupsPastTwoHundredFiftyFive",
     "[pick]" + Repeat("あ", 120) + "\n[pick]" + Repeat("い", 120) + "\n", "2:1",
     "group numbers would pass 255"},
    {"GroupByHandPastTwoHundredFiftyFive", "[group 250]あいうえおかき\n", "1:1",
     "their numbers would pass 255"},
    {"MissingPicture", "あ\n[picture moon.png]\n", "2:1", "the picture moon.png is missing"},
    {"PicturePastTheRightEdge", "[picture wide.png x=100]\n", "1:1", "passes the page's right edge"},
    {"PicturePastTheBottomEdge", "あ\n[picture small.png x=20 y=345]\n", "2:1",
     "the picture small.png is 10 x 10 pixels: at x 20, y 345 it passes the page's bottom edge"},
    {"PictureReachingBothEdgesExactly", "[picture small.png x=630 y=342]\n[stop]\n[picture wide.png y=353]\n",
     "3:21", "y 353 is out of range"},
    {"PictureNameWithASpace", "[picture my moon.png]\n", "1:13",
     "a name with spaces needs quotes, as in [picture \"my moon.png\"]"},
    {"PictureNameWithASpaceAfterFile", "[picture file=my moon.png layer=1]\n", "1:18",
     "a name with spaces needs quotes, as in [picture \"my moon.png\"]"},
    {"OptionMisspelt", "[picture small.png layr=1]\n", "1:25", "has no option 'layr'; did you mean layer=?"},
    {"CommandInCapitals", "[STOP]\n", "1:1", "unknown command [STOP]; did you mean [stop]?"},
    {"CommandInMixedCase", "[Wait 500]\n", "1:1", "unknown command [Wait]; did you mean [wait]?"},
    {"WaitInSeconds", "[wait 2s]\n", "1:7",
     "[wait] counts milliseconds and takes a plain number: write [wait 2000] for 2s"},
    {"WaitInFractionalSeconds", "[wait 1.25sec]\n", "1:7", "write [wait 1250] for 1.25sec"},
    {"WaitInMilliseconds", "[wait 500ms]\n", "1:7", "write [wait 500] for 500ms"},
    {"WaitInSecondsTooLong", "[wait 90s]\n", "1:7", "0 to 65535 (about a minute); 90s is 90000 milliseconds"},
    {"WaitWithAnotherWord", "[wait soon]\n", "1:7", "'soon' is not a whole number"},
    {"StrayClosingTag", "あ[/choice]\n", "1:2", "[/choice] closes nothing: no [choice] is open here"},
    {"ClosingTagAfterItsLineEnded", "[pick]あい\n[/pick]\n", "2:1", "[/pick] closes nothing"},
    {"ClosingTagAfterTheNextSpanBegan", "[pick]あ[group 3]い[/group][/pick]\n", "1:26",
     "[/pick] closes nothing"},
    {"MissingTrack", "[loop 4]\n", "1:1", "track 4 is missing: the scene folder has no track4.wav"},
    {"MissingBlock", "[block 7]\n", "1:1", "names a block this scene does not have (no block7.txt)"},
    {"CharacterTheFontLacks", "あい☃\n", "1:3", "the font has no glyph"},
    {"TimedPageWithoutClickTarget", "[mode timed]\n", "1:1", "[mode timed] needs a [click-target label]"},
    {"LeavingTheBlockInTimedMode", "*s\n[click-target s]\n[mode timed]\n[block 1]\n", "4:1", "in timed mode"},
    {"JumpLoopingWithoutStop", "*top\nあ\n[jump top]\n", "3:1", "loops back without a [stop]"},
    {"BlockEnteringItselfAtOnce", "[block 0]\n", "1:1",
     "[block 0] at the start of block 0 enters the same block again before any [stop]"},
    {"ResumeReachedFromTheStart", "[nop]\n[resume]\n", "2:1",
     "[resume] is reached from the start of block 0 without a [stop]"},
    {"BlockChangeAfterText", "あ\n[block 1]\n", "2:1",
     "a block change after text or choices on the same page"},
    {"AlignmentOnALineWithoutText", "[centre]\nあ\n", "1:1", "this line has no text"},
    {"TwoAlignmentsOnALine", "[centre]あ[right]\n", "1:10", "only one alignment"},
    {"CloseTagOfAnotherSpan", "[pick]あ[/delete]\n", "1:8", "[/delete] cannot close the open [pick]"},
    {"InvalidUtf8", "あ\xff\n", "1:2", "not valid UTF-8"},
    {"ControlCharacter", "あ\x07\n", "1:2", "control character U+0007"},
};

// Each case is named after its `name` field, so the names must be unique and be valid test names.
INSTANTIATE_TEST_SUITE_P(Scene, SourceErrorTest, ::testing::ValuesIn(kErrors),
                         [](const auto& param) { return param.param.name; });

TEST(SourceErrorTest, EveryMistakeOfAFileIsListedInOrder) {
  SceneFixture fixture;
  fixture.Block(0, "[wiat 1]\nあ\n[jump x]\n[play 9]\n");
  const std::vector<std::string> errors = fixture.Errors();
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_TRUE(errors[0].starts_with("block0.txt:1:1: unknown command"));
  EXPECT_TRUE(errors[1].starts_with("block0.txt:3:1: [jump] names the label *x"));
  EXPECT_TRUE(errors[2].starts_with("block0.txt:4:1: track 9 is missing"));
}

// Source lines, in order: loop, picture a, picture b, jump, ruby (its 《 at column 2), timed mode,
// ☃, *c, ten choices, [stop], *d, あ, [jump d].
TEST(SourceErrorTest, EveryPassRunsWhateverTheOthersFound) {
  // Each of these once hid the ones after it: a missing track the pictures,
  // a missing label the pictures, a ruby or timed-page mistake the glyph the
  // font lacks, the tenth choice and the jump loop.
  SceneFixture fixture;
  fixture.glyphs.missing = {U'☃'};
  fixture.Block(0, "[loop 1]\n[picture a.png]\n[picture b.png]\n[jump nowhere]\n漢《" + Repeat("か", 33) +
                       "》\n[mode timed]\n☃\n*c\n" + Repeat("[choice c]選", 10) +
                       "\n[stop]\n*d\nあ\n[jump d]\n");
  // The errors must come in source order, each starting with the expected prefix.
  const std::vector<std::string> errors = fixture.Errors();
  const std::vector<std::string> expected = {
      "block0.txt:1:1: track 1 is missing",
      "block0.txt:2:1: the picture a.png is missing",
      "block0.txt:3:1: the picture b.png is missing",
      "block0.txt:4:1: [jump] names the label *nowhere",
      "block0.txt:5:2: the ruby reading",
      "block0.txt:6:1: [mode timed] needs a [click-target label]",
      "block0.txt:7:1: the font has no glyph",
      "block0.txt:9:100: more than nine choices on one page",
      "block0.txt:13:1: this [jump] loops back without a [stop]",
  };
  // On a count mismatch the whole list is printed, so the missing or extra error can be seen.
  ASSERT_EQ(errors.size(), expected.size()) << ::testing::PrintToString(errors);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(errors[i].starts_with(expected[i])) << errors[i];
}

// Blocks 1 and 2 enter each other with no [stop] between them, and [nop] does not count as one.
// There are exactly two errors, one in each block of the cycle. Block 0, which only leads into the
// cycle, gets none.
TEST(SourceErrorTest, BlocksThatEnterEachOtherAtOnceAreRefused) {
  SceneFixture fixture;
  fixture.Block(0, "[block 1]\n").Block(1, "[nop]\n[block 2]\n").Block(2, "[block 1]\n");
  const std::vector<std::string> errors = fixture.Errors();
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  EXPECT_TRUE(errors[0].starts_with("block1.txt:2:1: [block 2] is reached from the start of block 1"))
      << errors[0];
  EXPECT_TRUE(errors[1].starts_with("block2.txt:1:1: [block 1] is reached from the start of block 2"))
      << errors[1];
}

TEST(SourceErrorTest, EnteringABlockAfterAStopIsNoLoop) {
  SceneFixture fixture;
  fixture.Block(0, "[choice a]はじめ\n[choice b]つづき\n[stop]\n*a\n[block 1]\n*b\n[resume]\n")
      .Block(1, "[block 0]\n");
  EXPECT_TRUE(fixture.Errors().empty()) << ::testing::PrintToString(fixture.Errors());
}

// The only error is in block1.txt, yet block 0 is not compiled either.
TEST(SourceErrorTest, AMistakeInOneBlockStopsTheWholeScene) {
  SceneFixture fixture;
  fixture.Block(0, "あ\n").Block(1, "[halt now]\n");
  const scene::CompiledScene compiled = fixture.Compile();
  ASSERT_EQ(compiled.Errors.size(), 1u);
  EXPECT_EQ(compiled.Errors[0].File, "block1.txt");
  EXPECT_TRUE(compiled.Blocks.empty());
}

// The pictures alone hold 10 x 131000 = 1310000 run bytes, 720 short of the limit. The rest of the
// block's bytes push it over. There must be one error for the whole block, not one per picture.
TEST(SourceErrorTest, ABlockOverThePlayersBufferIsRefused) {
  // Ten pictures of nearly the most run codes a picture may have.
  SceneFixture fixture;
  std::string source;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "big" + std::to_string(i) + ".png";
    PictureSpec picture;
    picture.Width = 640;
    picture.Height = 352;
    picture.Runs.assign(131000, 0xC1);
    fixture.pictures.files[name] = picture;
    source += "[picture " + name + "]\n";
  }
  fixture.Block(0, source);
  const std::vector<std::string> errors = fixture.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("over the player's limit of 1310720"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace washi::testing
