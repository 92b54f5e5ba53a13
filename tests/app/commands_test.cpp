// What every washi command has in common: the same options syntax, the same
// words for a wrong command line, and the same exit statuses.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace washi {
namespace {

// A status of -1 means popen failed or the process did not exit normally.
struct Outcome {
  int status = -1;
  std::string err;
};

// Runs washi with `args` (no spaces or quotes in them), without a display,
// and collects its standard error.
Outcome RunWashi(const std::vector<std::string>& args) {
  // env -u DISPLAY removes DISPLAY from the child's environment.
  std::string command = std::string("env -u DISPLAY ") + WASHI_EXECUTABLE;
  for (const std::string& arg : args) command += " " + arg;
  // The order matters: 2>&1 first sends standard error into the pipe, then >/dev/null drops
  // standard output, so err holds only standard error.
  command += " 2>&1 >/dev/null";
  Outcome outcome;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) outcome.err += buffer;
  const int status = ::pclose(pipe);
  // A process killed by a signal also gives -1.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// For ("dump", "BLOCK_FILE is missing") this gives "washi dump: BLOCK_FILE is missing\nRun 'washi
// dump --help' for the options.\n".
std::string UsageLines(const std::string& command, const std::string& what) {
  return "washi " + command + ": " + what + "\nRun 'washi " + command + " --help' for the options.\n";
}

TEST(Commands, AWrongCommandLineIsWordedAlikeEverywhere) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"play", "--bogus"}, "unknown option '--bogus'"},
      {{"render", "g", "--out", "o", "--bogus=1"}, "unknown option '--bogus'"},
      {{"build", "s", "-o", "g", "--bogus"}, "unknown option '--bogus'"},
      {{"dump", "b", "--bogus"}, "unknown option '--bogus'"},
      {{"preview", "s", "--bogus"}, "unknown option '--bogus'"},
      {{"export", "g", "--linux", "-o", "o", "--bogus"}, "unknown option '--bogus'"},
      {{"export", "g", "--linux=yes", "-o", "o"}, "--linux takes no value"},
      {{"export", "g", "--linux"}, "-o OUT is missing"},
      {{"play", "--save-dir"}, "--save-dir needs a value"},
      {{"render", "g", "--out"}, "--out needs a value"},
      {{"build", "s", "-o"}, "-o needs a value"},
      {{"dump", "b", "--previews=yes"}, "--previews takes no value"},
      {{"play", "--fps=fast"}, "--fps 'fast' is not a whole number from 0 to 1000"},
      {{"render", "g", "--out", "o", "--frame-ms", "fast"},
       "--frame-ms 'fast' is not a whole number from 0 to 4294967295"},
      {{"play", "/", "/"}, "more than one GAME_DIR: '/' and '/'"},
      {{"render", "--out", "o"}, "GAME_DIR is missing"},
      {{"build", "s"}, "-o GAME_DIR is missing"},
      {{"dump"}, "BLOCK_FILE is missing"},
      {{"preview"}, "SCENE_DIR is missing"},
      {{"check"}, "GAME_DIR|SCENE_DIR is missing"},
      {{"check", "g", "--max-states", "-1"}, "--max-states '-1' is not a whole number from 0 to 100000000"},
  };
  for (const Case& test : cases) {
    const Outcome outcome = RunWashi(test.args);
    // The command and expected text are streamed so that a failing case is named.
    EXPECT_EQ(outcome.status, 2) << test.args[0] << " " << test.says;
    // The whole standard error must match, so any extra output fails the case.
    EXPECT_EQ(outcome.err, UsageLines(test.args[0], test.says));
  }
}

TEST(Commands, HelpGoesToStandardOutputWithStatusZero) {
  for (const char* command : {"play", "render", "build", "dump", "preview", "new", "check", "help", "export"}) {
    for (const char* help : {"--help", "-h"}) {
      // The trailing unknown option would be refused if it were read, so status 0 shows that
      // reading stops at the help option.
      const Outcome outcome = RunWashi({command, help, "--not-read-after-help"});
      EXPECT_EQ(outcome.status, 0) << command;
      // Empty standard error shows that the help went to standard output, which RunWashi discards.
      EXPECT_EQ(outcome.err, "") << command;
    }
  }
}

TEST(Commands, TheProgramItselfRefusesWhatItDoesNotKnow) {
  // Running with no command at all also gives status 2.
  EXPECT_EQ(RunWashi({}).status, 2);
  const Outcome unknown = RunWashi({"paint"});
  EXPECT_EQ(unknown.status, 2);
  // rfind with position 0 returning 0 means err starts with this text; anything may follow it.
  EXPECT_EQ(unknown.err.rfind("washi: unknown command 'paint'\n", 0), 0u) << unknown.err;
  EXPECT_EQ(RunWashi({"--version"}).status, 0);
}

TEST(Commands, AMistypedCommandGetsTheOneMeant) {
  struct Case {
    std::string typed;
    std::string says;
  };
  const Case cases[] = {
      {"biuld", "washi: unknown command 'biuld'; did you mean 'washi build'?\n"},
      {"BUILD", "washi: unknown command 'BUILD'; did you mean 'washi build'?\n"},
      {"rendr", "washi: unknown command 'rendr'; did you mean 'washi render'?\n"},
      {"paint", "washi: unknown command 'paint'\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunWashi({c.typed});
    EXPECT_EQ(outcome.status, 2) << c.typed;
    // Only the first line is compared, up to and including its newline.
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), c.says);
  }
}

// The exit statuses the manual page gives: 2 when there is nothing to work
// on, 1 when the work went wrong.
TEST(Commands, StatusesAreAsDocumented) {
  // Status 2 here because the scene folder to work on does not exist.
  const Outcome missing = RunWashi({"build", "/nonexistent/scene", "-o", "/nonexistent/game"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "washi build: no such scene folder: /nonexistent/scene\n");
  const Outcome notABlock = RunWashi({"dump", "/etc/passwd"});
  // Status 1 because the file exists but its contents fail as a block.
  EXPECT_EQ(notABlock.status, 1);
  EXPECT_EQ(notABlock.err.rfind("washi dump: /etc/passwd is not a valid block: byte ", 0), 0u)
      << notABlock.err;
  // A real block from the demo game dumps with status 0.
  EXPECT_EQ(RunWashi({"dump", std::string(WASHI_DEMO_GAME_DIR) + "/Block/DIV0/Block0.dat"}).status, 0);
}

TEST(Commands, HelpPrintsTheSceneFormatGuideAndEachCommandsOptions) {
  const auto standardOutput = [](const std::string& args) {
    std::string text;
    // Here standard error is dropped and standard output kept, the reverse of RunWashi.
    std::FILE* pipe = ::popen((std::string(WASHI_EXECUTABLE) + " " + args + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    ::pclose(pipe);
    return text;
  };
  EXPECT_EQ(standardOutput("help scene-format").rfind("# Writing scenes for washi\n", 0), 0u);
  EXPECT_NE(standardOutput("help build").find("usage: washi build SCENE_DIR"), std::string::npos);
  EXPECT_NE(standardOutput("help").find("washi help [TOPIC]"), std::string::npos);
  const Outcome unknown = RunWashi({"help", "scene-fromat"});
  EXPECT_EQ(unknown.status, 2);
  // Misspelt help topics get a suggestion just as misspelt commands do.
  EXPECT_NE(unknown.err.find("did you mean 'washi help scene-format'?"), std::string::npos) << unknown.err;
}

TEST(Commands, AFailedCommandSaysWhyWithStatusOne) {
  const Outcome outcome = RunWashi({"dump", "/nonexistent/Block0.dat"});
  EXPECT_EQ(outcome.status, 1);
  // The system's text for the failed read follows the path.
  EXPECT_EQ(outcome.err, "washi dump: cannot read /nonexistent/Block0.dat: No such file or directory\n");
}

}  // namespace
}  // namespace washi
