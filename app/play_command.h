#pragma once

// `washi play [GAME_DIR]`: plays a game in its paper window.

#include <span>

namespace washi {

// Takes the arguments after the command's name. Returns once the work is
// done; throws cli::CommandError when it cannot be.
void RunPlayCommand(std::span<char*> args);

}  // namespace washi
