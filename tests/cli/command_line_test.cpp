// The command-line parser every washi command uses.

#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_error.h"

namespace washi::cli {
namespace {

// Each rule gives the option, the name of its value, and whether it must be given. --out is
// required, as the error '--out DIR is missing' shows; --previews has an empty value name, and it
// is rejected with a value.
constexpr OptionRule kOptions[] = {
    {"--out", "DIR", true}, {"--fps", "N"}, {"-o", "GAME_DIR"}, {"--previews", ""}};
// GAME_DIR names the operand, and true makes it required; a later test passes false to let it be
// left out.
constexpr CommandLineRules kRules{"GAME_DIR", true, kOptions};

// Turns the owned strings into views for ParseCommandLine; the views point into words.
CommandLine Parse(const std::vector<std::string>& words, const CommandLineRules& rules = kRules) {
  std::vector<std::string_view> args(words.begin(), words.end());
  return ParseCommandLine(std::span<const std::string_view>(args), rules);
}

TEST(CommandLine, TakesValuesBothWaysAndSwitches) {
  struct Case {
    std::vector<std::string> args;
    std::string out, fps, o, operand;
    bool previews;
  };
  // --out takes the next word even when it looks like an option, and --out=a=b splits at the first
  // =. -1 is read as a value, -- ends the options so --fps becomes the operand, and a lone - is an
  // operand.
  const Case cases[] = {
      {{"game", "--out", "o"}, "o", "", "", "game", false},
      {{"--out=o", "game"}, "o", "", "", "game", false},
      {{"--out=a=b", "game"}, "a=b", "", "", "game", false},
      {{"game", "--out", "--previews"}, "--previews", "", "", "game", false},
      {{"game", "--out", "o", "--fps", "-1"}, "o", "-1", "", "game", false},
      {{"game", "--out", "o", "-o", "g", "--previews"}, "o", "", "g", "game", true},
      {{"--out", "o", "--", "--fps"}, "o", "", "", "--fps", false},
      {{"--out", "o", "-"}, "o", "", "", "-", false},
  };
  for (const Case& test : cases) {
    const CommandLine line = Parse(test.args);
    const std::string said = test.args[0] + " " + test.args[1];
    EXPECT_FALSE(line.help) << said;
    EXPECT_EQ(line.Value("--out").value_or(""), test.out) << said;
    EXPECT_EQ(line.Value("--fps").value_or(""), test.fps) << said;
    EXPECT_EQ(line.Value("-o").value_or(""), test.o) << said;
    EXPECT_EQ(line.operand.value_or(""), test.operand) << said;
    EXPECT_EQ(line.Has("--previews"), test.previews) << said;
  }
}

TEST(CommandLine, HelpStopsTheReadingAndSkipsTheChecks) {
  EXPECT_TRUE(Parse({"--help"}).help);
  // Words after the help flag are not read, so --bogus after -h is no error.
  EXPECT_TRUE(Parse({"-h", "--bogus"}).help);
  // Mistakes before it are still mistakes.
  EXPECT_THROW(Parse({"--bogus", "--help"}), CommandError);
}

TEST(CommandLine, MistakesAreUsageErrorsWordedAlike) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // A short option is never split at =, so -o=g is unknown as a whole. An empty value, after = or
  // as the next word, counts as no value.
  const Case cases[] = {
      {{"game", "--out", "o", "--bogus"}, "unknown option '--bogus'"},
      {{"game", "--out", "o", "--bogus=1"}, "unknown option '--bogus'"},
      {{"game", "--out", "o", "-x"}, "unknown option '-x'"},
      {{"game", "--out", "o", "-o=g"}, "unknown option '-o=g'"},
      // A near miss of a long option, in any case, names the option meant.
      {{"game", "--out", "o", "--previwes"}, "unknown option '--previwes'; did you mean --previews?"},
      {{"game", "--OUT", "o"}, "unknown option '--OUT'; did you mean --out?"},
      {{"game", "--out"}, "--out needs a value"},
      {{"game", "--out="}, "--out needs a value"},
      {{"game", "--out", ""}, "--out needs a value"},
      {{"game", "--out", "o", "--previews=yes"}, "--previews takes no value"},
      {{"game", "--out", "o", "--out=p"}, "--out given twice"},
      {{"game"}, "--out DIR is missing"},
      {{"--out", "o"}, "GAME_DIR is missing"},
      {{}, "GAME_DIR is missing"},
      {{"", "--out", "o"}, "GAME_DIR is empty"},
      {{"a", "--out", "o", "b"}, "more than one GAME_DIR: 'a' and 'b'"},
  };
  // Every row must be refused with a CommandError that carries BadUsage and points to help; a row
  // that is accepted fails the test.
  for (const Case& test : cases) {
    std::string said;
    for (const std::string& arg : test.args) said += "'" + arg + "' ";
    try {
      Parse(test.args);
      ADD_FAILURE() << "accepted " << said;
    } catch (const CommandError& error) {
      EXPECT_EQ(std::string(error.what()), test.says) << said;
      EXPECT_EQ(error.Status(), ExitStatus::BadUsage) << said;
      EXPECT_TRUE(error.PointsToHelp()) << said;
    }
  }
}

TEST(CommandLine, AnOptionalOperandMayBeLeftOut) {
  constexpr OptionRule options[] = {{"--fps", "N"}};
  // With false the operand may be absent, so --fps=5 alone parses.
  const CommandLine line = Parse({"--fps=5"}, {"GAME_DIR", false, options});
  EXPECT_FALSE(line.operand.has_value());
  EXPECT_EQ(line.Value("--fps"), "5");
}

TEST(CommandLine, ArgumentsFromBytesAreSplitAtNulBytes) {
  using Words = std::vector<std::string_view>;
  EXPECT_EQ(SplitArguments(""), Words{});
  // The last word needs no trailing NUL, and a trailing NUL adds no empty word, but two NULs in a
  // row give an empty word between them.
  EXPECT_EQ(SplitArguments(std::string_view("a\0--out\0o", 9)), (Words{"a", "--out", "o"}));
  EXPECT_EQ(SplitArguments(std::string_view("a\0\0b\0", 5)), (Words{"a", "", "b"}));
}

TEST(CommandLine, WholeNumbersAreCheckedAgainstTheirRange) {
  EXPECT_EQ(WholeNumber("--fps", "0", 1000), 0u);
  EXPECT_EQ(WholeNumber("--fps", "1000", 1000), 1000u);
  EXPECT_EQ(WholeNumber("--start-tick", "4294967295", 4294967295u), 4294967295u);
  // Only plain decimal digits within 0..max pass. Empty text, signs, exponents, spaces, hex and
  // numbers above the range are all refused with the same message.
  for (const char* text : {"", "-1", "1001", "1e3", " 5", "5 ", "0x10", "99999999999"}) {
    try {
      WholeNumber("--fps", text, 1000);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const CommandError& error) {
      EXPECT_EQ(std::string(error.what()),
                "--fps '" + std::string(text) + "' is not a whole number from 0 to 1000");
    }
  }
}

}  // namespace
}  // namespace washi::cli
