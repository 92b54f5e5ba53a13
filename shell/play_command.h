#pragma once

// `washi play [GAME_DIR]`: plays a game in its paper window.

#include <span>

namespace washi {

// Takes the arguments after the command's name; returns the exit status.
int RunPlayCommand(std::span<char*> args);

}  // namespace washi
