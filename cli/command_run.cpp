#include "cli/command_run.h"

#include <cstdio>
#include <exception>
#include <string>

#include "cli/command_error.h"

namespace washi::cli {

int RunCommand(const Command& command, std::span<char*> args) {
  try {
    command.run(args);
    return static_cast<int>(ExitStatus::Done);
  } catch (const CommandError& error) {
    for (const std::string& line : error.Lines()) std::fprintf(stderr, "%s\n", line.c_str());
    if (error.what()[0] != '\0') std::fprintf(stderr, "washi %s: %s\n", command.name, error.what());
    if (error.PointsToHelp()) std::fprintf(stderr, "Run 'washi %s --help' for the options.\n", command.name);
    return static_cast<int>(error.Status());
  } catch (const std::exception& error) {
    // What a command did not foresee (memory running out) still ends it
    // with a message rather than an abort.
    std::fprintf(stderr, "washi %s: %s\n", command.name, error.what());
    return static_cast<int>(ExitStatus::Failed);
  }
}

}  // namespace washi::cli
