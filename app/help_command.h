#pragma once

// washi help [TOPIC]: the program's help, a command's options, or the scene
// format guide ("washi help scene-format"), which an installed washi has in
// its documentation folder.

#include <span>

namespace washi::app {

void RunHelpCommand(std::span<char*> args);

}  // namespace washi::app
