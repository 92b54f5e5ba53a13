#pragma once

// Where the scene format guide (scene-format.md) lies for the running washi:
// in the documentation folder of the installation washi belongs to, which
// lies at the same place relative to the executable in the build tree.

#include <optional>
#include <string>

namespace washi::app {

// The guide's path, given the folder of washi's executable; nothing when
// the guide is not where the installation puts it.
std::optional<std::string> SceneFormatGuideBeside(const std::string& executableFolder);

// The same for the running executable.
std::optional<std::string> SceneFormatGuide();

}  // namespace washi::app
