#pragma once

// `washi preview SCENE_DIR`: plays a scene folder in the paper window and
// rebuilds it whenever one of its files is saved.

#include <span>

namespace washi {

// Takes the arguments after the command's name. Returns when the window
// closes; throws cli::CommandError when the scene cannot be previewed (its
// first build fails, no font, no display).
void RunPreviewCommand(std::span<char*> args);

}  // namespace washi
