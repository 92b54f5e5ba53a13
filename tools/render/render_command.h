#pragma once

// `washi render GAME_DIR --out DIR ...`: plays a game headless, writing frames and state dumps.

#include <span>

namespace washi {

// Takes the arguments after the command's name; returns the exit status.
int RunRenderCommand(std::span<char*> args);

}  // namespace washi
