// The washi program: picks the command and turns whatever error ends it into
// lines on standard error and the exit status, the same way for every command.

#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "app/subcommands.h"
#include "cli/closest_name.h"
#include "cli/command_error.h"
#include "cli/command_run.h"

namespace washi::app {

using washi::cli::ExitStatus;

// Prints the banner, one synopsis line for each Subcommands() entry in table order, then the
// program-wide flags. Callers pass stderr when the help follows a usage mistake.
void PrintHelp(std::FILE* out) {
  std::fprintf(out,
               "washi %s: plays interactive scenes on a sheet of paper on the desktop.\n\n"
               "usage: washi COMMAND [ARGS]\n\ncommands:\n",
               WASHI_VERSION);
  for (const Subcommand& command : Subcommands()) std::fprintf(out, "  washi %s\n", command.synopsis);
  std::fprintf(out,
               "\n  washi --help       show this text\n"
               "  washi --version    show the version\n\n"
               "Run 'washi COMMAND --help' for a command's options.\n");
}

int RunWashi(int argc, char** argv) {
  // With no command at all, the help goes to stderr and the status is BadUsage, so a script that
  // forgets the command fails.
  if (argc < 2) {
    PrintHelp(stderr);
    return static_cast<int>(ExitStatus::BadUsage);
  }
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    PrintHelp(stdout);
    return static_cast<int>(ExitStatus::Done);
  }
  if (first == "--version") {
    std::printf("washi %s\n", WASHI_VERSION);
    return static_cast<int>(ExitStatus::Done);
  }
  // A command gets argv after its own name: `washi play dir` has argc 3 and yields a one-element
  // span holding "dir".
  for (const Subcommand& subcommand : Subcommands()) {
    if (first == subcommand.command.name) {
      return washi::cli::RunCommand(subcommand.command,
                                    std::span<char*>(argv + 2, static_cast<size_t>(argc - 2)));
    }
  }
  // Nothing matched: every name is gathered so that ClosestName can offer the nearest one; an
  // empty result means no suggestion is printed.
  std::vector<std::string_view> names;
  for (const Subcommand& subcommand : Subcommands()) names.push_back(subcommand.command.name);
  const std::string_view closest = washi::cli::ClosestName(first, names);
  if (!closest.empty()) {
    // The string_view need not end in a NUL, so it is printed with %.*s and its length.
    std::fprintf(stderr, "washi: unknown command '%s'; did you mean 'washi %.*s'?\n\n", argv[1],
                 static_cast<int>(closest.size()), closest.data());
  } else {
    std::fprintf(stderr, "washi: unknown command '%s'\n\n", argv[1]);
  }
  PrintHelp(stderr);
  return static_cast<int>(ExitStatus::BadUsage);
}

}  // namespace washi::app
