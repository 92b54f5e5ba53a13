// What every washi command has in common: the same options syntax, the same
// words for a wrong command line, and the same exit statuses.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace washi {
namespace {

struct Outcome {
  int status = -1;
  std::string err;
};

// Runs washi with `args` (no spaces or quotes in them), without a display,
// and collects its standard error.
Outcome RunWashi(const std::vector<std::string>& args) {
  std::string command = std::string("env -u DISPLAY ") + WASHI_EXECUTABLE;
  for (const std::string& arg : args) command += " " + arg;
  command += " 2>&1 >/dev/null";
  Outcome outcome;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) outcome.err += buffer;
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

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
  };
  for (const Case& test : cases) {
    const Outcome outcome = RunWashi(test.args);
    EXPECT_EQ(outcome.status, 2) << test.args[0] << " " << test.says;
    EXPECT_EQ(outcome.err, UsageLines(test.args[0], test.says));
  }
}

TEST(Commands, HelpGoesToStandardOutputWithStatusZero) {
  for (const char* command : {"play", "render", "build", "dump", "preview", "new", "export"}) {
    for (const char* help : {"--help", "-h"}) {
      const Outcome outcome = RunWashi({command, help, "--not-read-after-help"});
      EXPECT_EQ(outcome.status, 0) << command;
      EXPECT_EQ(outcome.err, "") << command;
    }
  }
}

TEST(Commands, TheProgramItselfRefusesWhatItDoesNotKnow) {
  EXPECT_EQ(RunWashi({}).status, 2);
  const Outcome unknown = RunWashi({"paint"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err.rfind("washi: unknown command 'paint'\n", 0), 0u) << unknown.err;
  EXPECT_EQ(RunWashi({"--version"}).status, 0);
}

TEST(Commands, AFailedCommandSaysWhyWithStatusOne) {
  const Outcome outcome = RunWashi({"dump", "/nonexistent/Block0.dat"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "washi dump: cannot read /nonexistent/Block0.dat: No such file or directory\n");
}

}  // namespace
}  // namespace washi
