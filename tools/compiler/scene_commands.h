#pragma once

// Reading one bracket command, `[name arguments]`, into a Command.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/compiler/scene_source.h"

namespace washi::scene {

// One word of a command, with the column where it starts.
struct CommandToken {
  std::string Text;
  int Column = 0;
  bool Quoted = false;
};

// True when `name` is a command, spelt as the table has it (lower case).
bool IsCommandName(std::string_view name);

// Reads a command from its words (the first is its name). Returns nothing and
// adds to `errors` when the command is unknown or its arguments are wrong.
// [space N] comes back as kind Space with Number = N; the parser turns it
// into N space statements.
// `openColumn` is the column of the command's [, where messages about the
// command as a whole point.
std::optional<Command> ReadCommand(const std::vector<CommandToken>& tokens, int line, int openColumn,
                                   std::vector<SourceError>& errors);

}  // namespace washi::scene
