#pragma once

// `washi render GAME_DIR --out DIR ...`: plays a game headless, writing frames and state dumps.

#include <span>

namespace washi {

// Takes the arguments after the command's name. Returns once the work is
// done; throws cli::CommandError when it cannot be.
void RunRenderCommand(std::span<char*> args);

}  // namespace washi
