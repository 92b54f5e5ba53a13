// The parser on its own: how text, ruby, commands and lines become statements.

#include <gtest/gtest.h>

#include "format/utf8.h"
#include "tools/compiler/line_break_rules.h"
#include "tools/compiler/scene_parser.h"

namespace washi::scene {
namespace {

// A compact spelling of statements: text as itself, ruby as {base|reading},
// a space as _, a command as [name], a line end as /, a blank line as ~, a
// label as *name.
std::string Spell(const std::vector<Statement>& statements) {
  std::string out;
  for (const Statement& s : statements) {
    switch (s.Kind) {
      case StatementKind::Character:
        out += EncodeUtf8(s.Character);
        break;
      case StatementKind::Space:
        out += "_";
        break;
      case StatementKind::Ruby:
        out += "{" + EncodeUtf8(s.Base) + "|" + EncodeUtf8(s.Reading) + "}";
        break;
      case StatementKind::LineEnd:
        out += "/";
        break;
      case StatementKind::BlankLine:
        out += "~";
        break;
      case StatementKind::Label:
        out += "*" + s.Label;
        break;
      case StatementKind::Command:
        out += "[" + s.Cmd.Name + "]";
        break;
    }
  }
  return out;
}

struct ParseCase {
  const char* source;
  const char* spelled;
};

class RubyGroupingTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RubyGroupingTest, GroupsBaseAndReading) {
  const ParsedSource parsed = ParseSceneSource(GetParam().source);
  ASSERT_TRUE(parsed.Errors.empty()) << parsed.Errors.front().Message;
  EXPECT_EQ(Spell(parsed.Statements), GetParam().spelled);
}

INSTANTIATE_TEST_SUITE_P(Aozora, RubyGroupingTest,
                         ::testing::Values(
                             // Without ｜ the reading belongs to the kanji run just before it.
                             ParseCase{"今日《きょう》は", "{今日|きょう}は/"},
                             ParseCase{"ひらがな漢字《かんじ》", "ひらがな{漢字|かんじ}/"},
                             ParseCase{"カタカナ漢字《かんじ》", "カタカナ{漢字|かんじ}/"},
                             ParseCase{"山々《やまやま》", "{山々|やまやま}/"},
                             ParseCase{"漢字《かんじ》と漢字《かんじ》", "{漢字|かんじ}と{漢字|かんじ}/"},
                             // A command between kanji ends the run.
                             ParseCase{"漢[wait 1]字《じ》", "漢[wait]{字|じ}/"},
                             // With ｜ the base is everything up to the 《.
                             ParseCase{"この｜東京駅《とうきょうえき》", "この{東京駅|とうきょうえき}/"},
                             ParseCase{"｜ABC《エービーシー》", "{ABC|エービーシー}/"},
                             ParseCase{"｜お月《つき》さま", "{お月|つき}さま/"},
                             // Doubled marks stand for themselves.
                             ParseCase{"《《｜｜[[", "《｜[/"}));

class LineStructureTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LineStructureTest, Spells) {
  const ParsedSource parsed = ParseSceneSource(GetParam().source);
  ASSERT_TRUE(parsed.Errors.empty()) << parsed.Errors.front().Message;
  EXPECT_EQ(Spell(parsed.Statements), GetParam().spelled);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineStructureTest,
                         ::testing::Values(
                             // Each line of text is a paragraph; an empty line is a blank line.
                             ParseCase{"あ\nい\n\nう", "あ/い/~う/"},
                             // A line of commands makes no line of text, and its spaces only separate them.
                             ParseCase{"[wait 1] [stop]\nあ", "[wait][stop]あ/"},
                             // Spaces inside text are kept; at the ends of a line they are not.
                             ParseCase{"  a b  ", "a_b/"}, ParseCase{"[space 2]", "__/"},
                             // Comments and labels.
                             ParseCase{"; note\n*garden\nあ", "*gardenあ/"},
                             ParseCase{"\xEF\xBB\xBFあ\r\nい\r\n", "あ/い/"}));

TEST(ParserTest, PositionsCountCharactersNotBytes) {
  const ParsedSource parsed = ParseSceneSource("ああ[stop]\n\tい");
  ASSERT_EQ(parsed.Statements.size(), 6u);
  EXPECT_EQ(parsed.Statements[2].Position.Line, 1);
  EXPECT_EQ(parsed.Statements[2].Position.Column, 3);  // the [ of [stop]
  EXPECT_EQ(parsed.Statements[4].Position.Line, 2);
  EXPECT_EQ(parsed.Statements[4].Position.Column, 2);  // い after a tab
}

TEST(ParserTest, ReadsCommandOptions) {
  const ParsedSource parsed = ParseSceneSource("[picture file=\"my moon.png\" layer=2 x=10 y=300 step=0]");
  ASSERT_TRUE(parsed.Errors.empty()) << parsed.Errors.front().Message;
  const Command& command = parsed.Statements.at(0).Cmd;
  EXPECT_EQ(command.Kind, CommandKind::Picture);
  EXPECT_EQ(command.File, "my moon.png");
  EXPECT_EQ(command.Layer, 2);
  EXPECT_EQ(command.X, 10);
  EXPECT_EQ(command.Y, 300);
  EXPECT_EQ(command.Step, 0);
}

TEST(ParserTest, KeepsGoingAfterAMistake) {
  const ParsedSource parsed = ParseSceneSource("[bogus]\nあ\n[wait x]\n");
  ASSERT_EQ(parsed.Errors.size(), 2u);
  EXPECT_EQ(parsed.Errors[0].Position.Line, 1);
  EXPECT_EQ(parsed.Errors[1].Position.Line, 3);
  EXPECT_EQ(Spell(parsed.Statements), "あ/");
}

// The break-rule table, a row of each kind.
struct BreakCase {
  char32_t character;
  uint8_t flags;
};

class BreakFlagsTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakFlagsTest, ComeFromTheTable) {
  EXPECT_EQ(BreakFlagsFor(GetParam().character), GetParam().flags) << CodePointName(GetParam().character);
}

INSTANTIATE_TEST_SUITE_P(
    Kinsoku, BreakFlagsTest,
    ::testing::Values(BreakCase{U'」', MayNotStartLine}, BreakCase{U'』', MayNotStartLine},
                      BreakCase{U'）', MayNotStartLine}, BreakCase{U'、', MayNotStartLine},
                      BreakCase{U'。', MayNotStartLine}, BreakCase{U'，', MayNotStartLine},
                      BreakCase{U'．', MayNotStartLine}, BreakCase{U'・', MayNotStartLine},
                      BreakCase{U'：', MayNotStartLine}, BreakCase{U'；', MayNotStartLine},
                      BreakCase{U'？', MayNotStartLine}, BreakCase{U'！', MayNotStartLine},
                      BreakCase{U'っ', MayNotStartLine}, BreakCase{U'ャ', MayNotStartLine},
                      BreakCase{U'ー', MayNotStartLine}, BreakCase{U'々', MayNotStartLine},
                      BreakCase{U'ゝ', MayNotStartLine}, BreakCase{U'.', MayNotStartLine},
                      BreakCase{U'「', MayNotEndLine}, BreakCase{U'『', MayNotEndLine},
                      BreakCase{U'（', MayNotEndLine}, BreakCase{U'(', MayNotEndLine}, BreakCase{U'あ', 0},
                      BreakCase{U'漢', 0}, BreakCase{U'a', 0}));

}  // namespace
}  // namespace washi::scene
