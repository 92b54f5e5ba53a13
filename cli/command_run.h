#pragma once

// The one place where a washi command's end becomes what the user sees: the
// error's lines on standard error and the exit status. Both programs that
// carry commands (washi, and the scene tools it hands some commands to) run
// them through here, so every command fails the same way.

#include <span>

namespace washi::cli {

struct Command {
  const char* name;
  // Takes the arguments after the command's name; throws CommandError when
  // the work cannot be done.
  void (*run)(std::span<char*> args);
};

// Runs `command` and returns the exit status: 0 when it returns, the
// error's status otherwise, after "washi NAME: ..." on standard error.
int RunCommand(const Command& command, std::span<char*> args);

}  // namespace washi::cli
