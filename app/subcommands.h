#pragma once

// The washi program's commands, and the program itself behind its entry
// point (main, or on Windows wmain, which hands over UTF-8 arguments).

#include <span>

namespace washi::app {

struct Subcommand {
  const char* name;
  const char* synopsis;
  void (*run)(std::span<char*>);
};

// The commands this build has, in the order --help lists them.
std::span<const Subcommand> Subcommands();

// Picks the command and turns whatever error ends it into lines on standard
// error and the exit status. `argv` is UTF-8.
int RunWashi(int argc, char** argv);

}  // namespace washi::app
