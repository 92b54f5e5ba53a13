#pragma once

// What a game folder holds, told to someone who named a folder that is not
// one.

#include <string>

namespace washi::files {

// Empty when the player finds block 0 for `gameDir` (ending in '/'), as it
// looks for it. Otherwise one English sentence naming the folder and saying
// what a game folder holds, or, when the folder holds a scene's source
// (block0.txt), that it must be built with `washi build` first.
std::string NotAGameNote(const std::string& gameDir);

}  // namespace washi::files
