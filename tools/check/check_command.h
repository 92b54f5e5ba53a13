#pragma once

// `washi check GAME_DIR|SCENE_DIR`: plays a game along every path a reader
// can take and reports what a reader would run into.

#include <span>

namespace washi {

// Takes the arguments after the command's name. Returns when the game is
// clean or has only warnings; throws cli::CommandError (status 1) when it
// has errors, and for bad usage (status 2).
void RunCheckCommand(std::span<char*> args);

}  // namespace washi
