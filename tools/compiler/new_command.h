#pragma once

// `washi new SCENE_DIR`: starts a scene folder that builds and plays at once.

#include <span>
#include <string_view>

namespace washi {

// The block0.txt a new scene starts with: commented, and showing text, ruby,
// a choice and a page break.
extern const std::string_view kNewSceneSource;

// Takes the arguments after the command's name. Makes SCENE_DIR (and its
// parents) and writes block0.txt there; refuses a SCENE_DIR that exists and
// is not an empty folder, so that nothing of the author's is overwritten.
// Throws cli::CommandError when it cannot.
void RunNewCommand(std::span<char*> args);

}  // namespace washi
