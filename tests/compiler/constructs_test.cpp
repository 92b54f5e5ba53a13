// Each construct of the scene format compiles to the instructions it should,
// as `washi dump` lists them.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/compiler/compiler_fixture.h"

namespace washi::testing {
namespace {

// True when `part` appears in `whole` as one unbroken run.
bool ContainsRun(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
  // std::search returns the start of `whole` when `part` is empty, so an empty expectation list
  // would always pass; otherwise the run must appear contiguously and in order.
  return std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
}

// Indents each line by two spaces and ends it with a newline, so a failure message shows the
// script and the expectation as two readable blocks.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

// One parameterised case: `source` becomes block 0 of a shared scene, and `expected` is searched
// for in its script.
struct ConstructCase {
  // Becomes the test's name suffix through the lambda in INSTANTIATE_TEST_SUITE_P, so it must be
  // unique and made only of letters, digits and underscores, as googletest requires.
  const char* name;
  const char* source;
  std::vector<std::string> expected;  // must appear in this order, unbroken
};

class ConstructTest : public ::testing::TestWithParam<ConstructCase> {};

// Every case compiles in the same scene: block 1 exists, tracks 3 and 0 are registered and
// moon.png is a 20×10 picture, so a source may use [block 1], [play 3], [play 0], [loop 3] or
// moon.png.
TEST_P(ConstructTest, CompilesToItsInstructions) {
  const ConstructCase& c = GetParam();
  SceneFixture fixture;
  fixture.Block(0, c.source).Block(1, "一\n").Track(3).Track(0);
  fixture.pictures.files["moon.png"] = SolidPicture(20, 10);
  const scene::CompiledScene compiled = fixture.Compile();
  // googletest evaluates the streamed message only when the assertion fails, so front() is reached
  // only when there is at least one error; the fatal assertion also stops the test before
  // Blocks.at(0) is read.
  ASSERT_TRUE(compiled.Errors.empty()) << compiled.Errors.front().Text();
  // Instructions drops the legend, pictures and glyph records, so each case matches only script
  // lines and their labels.
  const std::vector<std::string> script = Instructions(compiled.Blocks.at(0));
  EXPECT_TRUE(ContainsRun(script, c.expected)) << "script:\n"
                                               << Join(script) << "expected:\n"
                                               << Join(c.expected);
}

// The cases show how the script is expected to look. A line of text ends with OpAlignLeft, or with
// the alignment its line asked for. A [stop] in mid-line closes that line first. Pick groups
// advance by one per glyph: あい takes 17 and 18, so the next [pick] starts at 19. A choice's label
// is written inside its group, and group 0 follows.
const ConstructCase kConstructs[] = {
    {"TextEndsItsLineAndTheBlockRests",
     "あい\n",
     {"GlyphRef 'あ'", "GlyphRef 'い'", "OpAlignLeft", "OpHalt"}},
    {"StopEndsThePage", "あ\n[stop]\nい\n", {"GlyphRef 'あ'", "OpAlignLeft", "OpStop", "GlyphRef 'い'"}},
    {"StopInsideALineEndsItsLineFirst",
     "あ[stop]い\n",
     {"GlyphRef 'あ'", "OpAlignLeft", "OpStop", "GlyphRef 'い'"}},
    {"FinalStopLeavesTheLastPageUp", "あ\n[stop]\n", {"OpAlignLeft", "OpHalt"}},
    {"Halt", "あ[halt]\n", {"GlyphRef 'あ'", "OpAlignLeft", "OpHalt"}},
    {"WaitCountsFromItsPage", "[wait 500]\n", {"OpResetTimer", "OpWait 500"}},
    {"ResetTimer", "[reset-timer]\n", {"OpResetTimer"}},
    {"ModeNormal", "[mode normal]\n", {"OpModeNormal"}},
    {"ModeStill", "[mode still]\n", {"OpModeStill"}},
    {"ModeMemo", "[mode memo]\n", {"OpModeMemo"}},
    {"ModeTimed",
     "*skip\n[click-target skip]\n[mode timed]\n",
     {"*skip", "OpClickTarget *skip", "OpModeTimed"}},
    {"Centre", "[centre]あ\n", {"GlyphRef 'あ'", "OpAlignCentre"}},
    {"CenterSpelledTheAmericanWay", "あ[center]\n", {"GlyphRef 'あ'", "OpAlignCentre"}},
    {"Right", "[right]あ\n", {"GlyphRef 'あ'", "OpAlignRight"}},
    {"Justify", "[justify]あ\n", {"GlyphRef 'あ'", "OpAlignJustify"}},
    {"Left", "[left]あ\n", {"GlyphRef 'あ'", "OpAlignLeft"}},
    {"SpaceBetweenWords", "ab cd\n", {"GlyphRef 'b'", "OpSpace", "GlyphRef 'c'"}},
    {"SpaceCommand", "あ[space 2]い\n", {"GlyphRef 'あ'", "OpSpace", "OpSpace", "GlyphRef 'い'"}},
    {"LeadingSpacesOnlyIndentTheSource", "  [wait 1]  あ\n", {"OpWait 1", "GlyphRef 'あ'"}},
    {"Choices",
     "[choice a]右\n[choice b]左\n[stop]\n*a\nA\n*b\nB\n",
     {"OpSetGroup 0", "OpLabel *a", "GlyphRef '右'", "OpSetGroup 0", "OpAlignLeft", "OpSetGroup 1",
      "OpLabel *b", "GlyphRef '左'", "OpSetGroup 0", "OpAlignLeft", "OpStop", "*a"}},
    {"ChoiceEndsAtItsClosingTag",
     "[choice a]右[/choice]です\n*a\n",
     {"OpLabel *a", "GlyphRef '右'", "OpSetGroup 0", "GlyphRef 'で'"}},
    {"Jump",
     "*top\nあ\n[stop]\n[jump top]\n",
     {"*top", "GlyphRef 'あ'", "OpAlignLeft", "OpStop", "OpJump *top"}},
    {"GroupByHand",
     "[group 5]あ[/group]い\n",
     {"OpSetGroup 5", "GlyphRef 'あ'", "OpSetGroup 0", "GlyphRef 'い'"}},
    {"PickNumbersGlyphsOnFromSeventeen",
     "[pick]あい[/pick]う[pick]え[/pick]\n",
     {"OpSetGroup 17", "GlyphRef 'あ'", "GlyphRef 'い'", "OpSetGroup 0", "GlyphRef 'う'", "OpSetGroup 19",
      "GlyphRef 'え'"}},
    {"Delete", "[delete]消[/delete]\n", {"OpSetGroup 12", "GlyphRef '消'", "OpSetGroup 0"}},
    {"PageA", "[page-a]上\n", {"OpSetGroup 13", "GlyphRef '上'"}},
    {"PageALit", "[page-a lit]上\n", {"OpSetGroup 15", "GlyphRef '上'"}},
    {"PageB", "[page-b]下\n", {"OpSetGroup 14", "GlyphRef '下'"}},
    {"PageBLit", "[page-b lit]下\n", {"OpSetGroup 16", "GlyphRef '下'"}},
    // A listing alone on its line is followed by a space, so that the line is
    // never empty, whatever the store holds.
    {"MemoListA", "[memo-a]\n", {"OpSetGroup 15", "OpMemoPageA", "OpSetGroup 0", "OpSpace", "OpAlignLeft"}},
    {"MemoListB", "[memo-b]\n", {"OpSetGroup 16", "OpMemoPageB", "OpSetGroup 0", "OpSpace", "OpAlignLeft"}},
    {"MemoListInItsOwnGroup", "[memo-b group=0]\n", {"OpSetGroup 0", "OpMemoPageB"}},
    {"MemoListEndsItsLine",
     "前[memo-a]後\n",
     {"GlyphRef '前'", "OpSetGroup 15", "OpMemoPageA", "OpSetGroup 0", "OpAlignLeft", "GlyphRef '後'"}},
    {"MemoListCentred",
     "[centre][memo-a]\n",
     {"OpSetGroup 15", "OpMemoPageA", "OpSetGroup 0", "OpSpace", "OpAlignCentre"}},
    {"MemoSave", "[memo-save]\n", {"OpSaveMemos"}},
    {"Picture",
     "[picture file=moon.png layer=1 x=10 y=20 step=8]\n",
     {"OpPicture \"moon.png\" x 10 y 20 step 8 layer 1"}},
    {"PictureNamedWithoutKey", "[picture moon.png]\n", {"OpPicture \"moon.png\" x 0 y 0 step 8 layer 0"}},
    {"Clear", "[clear layer=2 step=4]\n", {"OpPicture \"(empty picture)\" x 0 y 0 step 4 layer 2"}},
    {"LayerLimit", "[layer-limit 128]\n", {"OpLayerLimit 128"}},
    {"PlayOnce", "[play 3]\n", {"OpPlayTrack 3"}},
    {"PlayZeroStopsTheMusic", "[play 0]\n", {"OpPlayTrack 0"}},
    {"Loop", "[loop 3]\n", {"OpLoopTrack 3"}},
    {"ChangeBlock", "[block 1]\n", {"OpChangeBlock 1"}},
    {"Resume", "[stop]\n[resume]\n", {"OpStop", "OpResumeBlock"}},
    {"Nop", "[nop]\n", {"OpNop"}},
    {"Ruby", "今日《きょう》は\n", {"OpRubyText 'きょう'", "OpRubyBase '今日'", "OpNop", "GlyphRef 'は'"}},
    {"RubyGlyphByGlyphOverACompoundIsOneGroup",
     "東《とう》京《きょう》へ\n",
     {"OpRubyText 'とうきょう'", "OpRubyBase '東京'", "OpNop", "GlyphRef 'へ'"}},
    {"RubyWithItsBaseMarked", "｜東京《とうきょう》へ\n", {"OpRubyText 'とうきょう'", "OpRubyBase '東京'"}},
    {"EscapedMarks", "[[｜｜《《\n", {"GlyphRef '['", "GlyphRef '｜'", "GlyphRef '《'"}},
    {"BlankLineBetweenText",
     "あ\n\nい\n",
     {"GlyphRef 'あ'", "OpAlignLeft", "GlyphRef '　'", "OpAlignLeft", "GlyphRef 'い'"}},
    {"BlankLineAtAPageStartIsDropped", "あ\n[stop]\n\nい\n", {"OpStop", "GlyphRef 'い'"}},
    {"CommentLinesAreSkipped", "; a note\nあ\n", {"GlyphRef 'あ'", "OpAlignLeft", "OpHalt"}},
};

// Names each instance after its case, e.g. Scene/ConstructTest.CompilesToItsInstructions/Halt, so
// a failure names the construct that broke.
INSTANTIATE_TEST_SUITE_P(Scene, ConstructTest, ::testing::ValuesIn(kConstructs),
                         [](const auto& param) { return param.param.name; });

TEST(ConstructTest, EveryOpcodeOfTheScriptCanBeWritten) {
  // One source using every construct: its listing names every opcode.
  SceneFixture fixture;
  // The source refers to block 1, track 3 and moon.png, so all three are registered before
  // Compile; otherwise it would fail on the references and not on the opcodes.
  fixture
      .Block(0,
             "*start\n[click-target start]\n[mode timed][mode still][mode memo][mode normal]\n"
             "[left]あ い\n[justify]う\n[centre]え\n[right]お\n漢《かん》\n[stop]\n"
             "[wait 5][reset-timer][layer-limit 9][picture moon.png][play 3][loop 3][memo-save][nop]\n"
             "[choice start]か\n[group 3]き\n[memo-a]\n[memo-b]\n[stop]\n[jump "
             "start]\n[halt]\n[resume]\n[block 1]\n")
      .Block(1, "一\n")
      .Track(3);
  // Any picture size works here; only the presence of OpPicture is checked.
  fixture.pictures.files["moon.png"] = SolidPicture(4, 4);
  const scene::CompiledScene compiled = fixture.Compile();
  ASSERT_TRUE(compiled.Errors.empty()) << compiled.Errors.front().Text();
  // The whole listing is searched, data included, because OpSkipData and OpSkipGlyph occur only in
  // the part that Instructions drops.
  const std::string listing = ListBlock(compiled.Blocks.at(0));
  for (const char* name :
       {"OpHalt",       "OpAlignLeft",   "OpAlignJustify", "OpSkipData",  "OpSkipGlyph",   "OpPicture",
        "OpLayerLimit", "OpSpace",       "OpStop",         "OpWait",      "OpLabel",       "OpJump",
        "OpSetGroup",   "OpPlayTrack",   "OpResetTimer",   "OpLoopTrack", "OpClickTarget", "OpAlignCentre",
        "OpAlignRight", "OpRubyBase",    "OpNop",          "OpModeTimed", "OpModeStill",   "OpModeMemo",
        "OpModeNormal", "OpChangeBlock", "OpResumeBlock",  "OpSaveMemos", "OpRubyText",    "OpMemoPageA",
        "OpMemoPageB",  "GlyphRef"}) {
    // Each check is a substring search, so a name also counts as found inside a longer name; the
    // streamed name shows which one is missing.
    EXPECT_NE(listing.find(name), std::string::npos) << name;
  }
}

// Repeated characters must share one glyph record per size. あ and 月 occur twice as text but need
// one 16px record each, while き occurs once as ruby and once as text.
TEST(ConstructTest, EachCharacterHasOneGlyphRecordPerSize) {
  SceneFixture fixture;
  fixture.Block(0, "ああ月《つき》月《げつ》き\n");
  const scene::CompiledScene compiled = fixture.Compile();
  ASSERT_TRUE(compiled.Errors.empty());
  const std::string listing = ListBlock(compiled.Blocks.at(0));
  auto count = [&](const std::string& what) {
    size_t n = 0;
    // Each hit is counted, and the next search starts one byte past the previous hit.
    for (size_t at = listing.find(what); at != std::string::npos; at = listing.find(what, at + 1)) ++n;
    return n;
  };
  // The pattern depends on the listing's column padding and on the fake sizes, 16px text and 9px
  // ruby, from FakeGlyphs::PixelSize.
  EXPECT_EQ(count("OpSkipGlyph    'あ' 16px"), 1u);
  EXPECT_EQ(count("OpSkipGlyph    '月' 16px"), 1u);
  // き is drawn twice: once as ruby, once as text.
  EXPECT_EQ(count("OpSkipGlyph    'き' 9px"), 1u);
  EXPECT_EQ(count("OpSkipGlyph    'き' 16px"), 1u);
}

// A [stop] begins a new page, and the choice index starts over there: the lone choice on the
// second page gets group 0, as the first page's first choice does.
TEST(ConstructTest, ChoicesOnEachPageCountFromOne) {
  const std::vector<std::string> script =
      CompileScript("[choice a]一\n[choice b]二\n[stop]\n*a\n[choice b]三\n[stop]\n*b\nend\n");
  // The second page's only choice is its first: group 0 before its label.
  const std::vector<std::string> expected = {"*a", "OpSetGroup 0", "OpLabel *b", "GlyphRef '三'"};
  EXPECT_TRUE(ContainsRun(script, expected)) << Join(script);
}

// A jump does not begin a page, so the pick count carries on: あい used 17 and 18, and the pick
// after *more is expected at 19.
TEST(ConstructTest, PickNumbersFollowThePageThroughAJump) {
  const std::vector<std::string> script = CompileScript("[pick]あい\n[jump more]\n*more\n[pick]う\n[stop]\n");
  const std::vector<std::string> expected = {"*more", "OpSetGroup 19", "GlyphRef 'う'"};
  EXPECT_TRUE(ContainsRun(script, expected)) << Join(script);
}

}  // namespace
}  // namespace washi::testing
