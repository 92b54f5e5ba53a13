#pragma once

// `washi build SCENE_DIR -o GAME_DIR`: compiles a scene folder into a game folder.

#include <span>

namespace washi {

// Takes the arguments after the command's name; returns the exit status.
int RunBuildCommand(std::span<char*> args);

}  // namespace washi
