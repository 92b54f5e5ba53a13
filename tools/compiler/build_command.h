#pragma once

// `washi build SCENE_DIR -o GAME_DIR`: compiles a scene folder into a game folder.

#include <span>

namespace washi {

// Takes the arguments after the command's name. Returns once the work is
// done; throws cli::CommandError when it cannot be.
void RunBuildCommand(std::span<char*> args);

}  // namespace washi
