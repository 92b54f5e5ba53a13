#pragma once

// The commands that read scene sources (`washi build`, `washi preview`) need
// librsvg, cairo, glib, libjpeg, libwebp, libsndfile and the libraries they
// pull in: some thirty that `washi play`, `render` and `dump` would otherwise
// load at every start. Those commands live in a second program, the scene
// tools, which `washi` replaces itself with (exec) to run them: the same
// process, arguments, output and exit status, without the cost for the rest.

#include <span>
#include <string>

namespace washi {

// Where the scene tools lie for the washi executable at `executable`: a
// fixed place beside it (WASHI_SCENE_TOOLS_FROM_BIN, from the installation's
// layout, which the build tree repeats). Never a path from the environment or
// the current folder, so nobody can put another program in its place.
std::string SceneToolsPath(const std::string& executable);

// The running washi's own file, as the kernel records it (not argv[0] or
// PATH, which whoever starts washi chooses). Throws cli::CommandError when
// it cannot be told.
std::string ThisExecutable();

// Runs `command` with `args` (those after its name) in the scene tools, in
// place of this process; returns only by throwing cli::CommandError when the
// scene tools cannot be started.
[[noreturn]] void RunInSceneTools(const char* command, std::span<char*> args);

}  // namespace washi
