#pragma once

// `washi dump BLOCK_FILE`: lists a compiled block.

#include <span>

namespace washi {

// Takes the arguments after the command's name. Returns once the work is
// done; throws cli::CommandError when it cannot be.
void RunDumpCommand(std::span<char*> args);

}  // namespace washi
