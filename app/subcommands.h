#pragma once

// The washi program's commands, and the program itself behind its entry
// point (main, or on Windows wmain, which hands over UTF-8 arguments).

#include <cstdio>
#include <span>

#include "cli/command_run.h"

namespace washi::app {

struct Subcommand {
  cli::Command command;
  const char* synopsis;
};

// The commands this build has, in the order --help lists them.
std::span<const Subcommand> Subcommands();

// The program's own help: every command's synopsis.
void PrintHelp(std::FILE* out);

// Picks the command and turns whatever error ends it into lines on standard
// error and the exit status. `argv` is UTF-8.
int RunWashi(int argc, char** argv);

}  // namespace washi::app
