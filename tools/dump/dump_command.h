#pragma once

// `washi dump BLOCK_FILE`: lists a compiled block.

#include <span>

namespace washi {

// Takes the arguments after the command's name; returns the exit status.
int RunDumpCommand(std::span<char*> args);

}  // namespace washi
