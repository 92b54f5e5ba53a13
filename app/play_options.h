#pragma once

// The command line of `washi play`.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "player/platform.h"

namespace washi {

struct PlayOptions {
  std::string GameDir;  // absolute, ending in '/'
  std::string TempDir;  // where the save file lives, ending in '/'
  // TempDir is the game's own folder in the user's data directory, which
  // may not exist yet (rather than a folder named with --save-dir).
  bool SaveDirIsDefault = false;
  uint32_t TurnsPerSecond = 60;
  // Screen pixels to a window pixel, from --scale or WASHI_SCALE; none
  // leaves it to the desktop's setting.
  std::optional<int32_t> Scale;
  ShadowPath Shadow = ShadowPath::ByCompositor;
  bool Help = false;
};

inline constexpr uint32_t MaxTurnsPerSecond = 1000;

// Reads the arguments after "play". The game folder defaults to the folder
// of the running executable, the save folder to the game's own folder in the
// user's data directory (GameSaveDir), which is made only when the game
// first saves. Throws cli::CommandError naming what is wrong.
PlayOptions ParsePlayOptions(std::span<char*> args);

const char* PlayUsageText();

// The game played when none is named, given the folder of the running
// executable (ending in '/'): a game lying in that folder, else the demo
// installed with the program at ../share/washi/demo beside it, else the
// executable's folder all the same, so that the failure to open its first
// block names the folder the reader would expect. Ends in '/'.
std::string DefaultGameDir(const std::string& executableDir);

// `text` as a scale, from SmallestScale to LargestScale. Throws a usage
// error naming `source` (the option or the variable) and the text otherwise.
int32_t ParseScale(std::string_view source, std::string_view text);

// The scale asked for: `--scale`'s value when given, else the environment's
// WASHI_SCALE when set and not empty; none leaves it to the desktop
// (ScaleForDotsPerInch). Throws a usage error naming the bad one.
std::optional<int32_t> AskedScale(std::optional<std::string_view> fromCommandLine,
                                  const char* fromEnvironment);

// `--shadow`'s value. Throws a usage error naming it when it is neither
// "capture" nor "live".
ShadowPath ParseShadow(const std::string& text);

}  // namespace washi
