// What compiles but is likely not what the author meant gets a warning at its
// line and column, saying why and what to write instead; the scene still
// builds.

#include <gtest/gtest.h>

#include "tests/compiler/compiler_fixture.h"

namespace washi::testing {
namespace {

struct WarningCase {
  const char* name;
  std::string source;
  std::string where;    // "line:column"; "" when there must be no warning
  std::string message;  // a part of the sentence
};

class SourceWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(SourceWarningTest, IsReportedAtItsPlaceAndTheSceneStillBuilds) {
  const WarningCase& c = GetParam();
  SceneFixture fixture;
  fixture.Block(0, c.source);
  const scene::CompiledScene compiled = fixture.Compile();
  ASSERT_TRUE(compiled.Errors.empty()) << compiled.Errors.front().Text();
  EXPECT_EQ(compiled.Blocks.size(), 1u);
  if (c.where.empty()) {
    EXPECT_TRUE(compiled.Warnings.empty()) << compiled.Warnings.front().Text();
    return;
  }
  ASSERT_EQ(compiled.Warnings.size(), 1u);
  const std::string text = compiled.Warnings.front().Text();
  EXPECT_EQ(text.substr(0, text.find(": ")), "block0.txt:" + c.where) << text;
  EXPECT_NE(text.find(c.message), std::string::npos) << text;
}

const WarningCase kWarnings[] = {
    // Commands typed with the input method's full-width brackets are text.
    {"FullWidthStop", "あ\n［stop］\n", "2:1",
     "［stop］ is written with full-width brackets, so it is drawn as text; did you mean [stop]?"},
    {"FullWidthLettersToo", "［ｗａｉｔ　５００］あ\n", "1:1", "did you mean [wait 500]?"},
    {"FullWidthClosingTag", "[pick]あ［／pick］\n", "1:8", "did you mean [/pick]?"},
    {"FullWidthInCapitals", "［STOP］\n", "1:1", "did you mean [stop]?"},
    {"FullWidthBracketsAroundText", "［注］本文\n", "", ""},
    {"FullWidthBracketsAroundAWord", "［stopwatch］\n", "", ""},
    {"FullWidthBracketUnclosed", "［stop\n", "", ""},
    // A line shows one ruby group: a short line with two is split.
    {"TwoRubyGroupsOnAShortLine", "[centre]｜漢字《かんじ》の｜世界《せかい》\n", "1:18",
     "a line shows only one ruby group, and the line already has one; to keep it on one line, write the "
     "two as one group, as in ｜漢字の世界《かんじのせかい》, or give only one of them a reading"},
    {"TwoTrailingRubyGroups", "空《そら》と海《うみ》\n", "1:7",
     "write the two as one group, as in ｜空と海《そらとうみ》"},
    // Kanji or a space between the groups: no one group can stand for both.
    {"TwoGroupsWithKanjiBetween", "空《そら》の青い海《うみ》\n", "1:9",
     "to keep it on one line, or give only one of them a reading"},
    {"TwoGroupsWithASpaceBetween", "｜漢字《かんじ》 ｜世界《せかい》\n", "1:10",
     "to keep it on one line, or give only one of them a reading"},
    {"AdjacentGroupsJoinByThemselves", "｜漢字《かんじ》｜世界《せかい》\n", "", ""},
    {"OneGroupALine", "空《そら》\n海《うみ》\n", "", ""},
    // A line already full breaks there anyway: nothing to say.
    {"SecondGroupAtTheEndOfAFullLine",
     "空《そら》" + std::string("あいうえおかきくけこさしすせそたちつてとなに") + "海《うみ》\n", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Scene, SourceWarningTest, ::testing::ValuesIn(kWarnings),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace washi::testing
