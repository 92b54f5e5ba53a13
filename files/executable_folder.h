#pragma once

// Where the running washi executable lies.

#include <optional>
#include <string>

namespace washi::files {

// The folder of the running executable, absolute and ending in a separator;
// nothing when the system cannot tell. Read from /proc/self/exe on Linux,
// from GetModuleFileNameW on Windows.
std::optional<std::string> ExecutableFolder();

}  // namespace washi::files
