/*
 * Turns the arguments after `play` into PlayOptions, checking and converting each option as it is
 * read. The game folder is the named one or one found beside the executable. The save folder is
 * --save-dir or the user's per-game data folder. Folders handed on end in a separator and are made
 * absolute where that succeeds. Mistakes become cli::UsageError, while a home folder that cannot
 * be found is a CommandError with the failure status. ParseScale, AskedScale and ParseShadow are
 * shared with the preview command, which checks the same window options.
 */
#include "app/play_options.h"

#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/command_error.h"
#include "cli/command_line.h"
#include "files/block_files.h"
#include "files/executable_folder.h"
#include "files/file_access.h"
#include "files/save_folder.h"
#include "files/utf8_path.h"
#include "player/window_scale.h"

namespace washi {

namespace {

// Returns the folder made absolute, lexically normalized and ending in a separator:
// "games/../demo" run from /home/a gives /home/a/demo/. If making it absolute fails, the text as
// given is kept, with the separator added.
std::string ExistingDirectory(const std::string& path, const char* what) {
  std::error_code error;
  // The error_code overload turns a missing or unreadable path into false instead of an exception.
  if (!std::filesystem::is_directory(files::Utf8Path(path), error)) {
    throw cli::UsageError(std::string(what) + " '" + path + "' is not a folder that can be opened");
  }
  const std::filesystem::path absolute = std::filesystem::absolute(files::Utf8Path(path), error);
  return files::WithTrailingSeparator(error ? path : files::Utf8Text(absolute.lexically_normal()));
}

std::string ExecutableDirectory() {
  const std::optional<std::string> folder = files::ExecutableFolder();
  // The executable's folder is the only fallback when no game folder is named, so not knowing it
  // is a usage error.
  if (!folder) throw cli::UsageError("cannot tell where the washi executable lies; name the game folder");
  return *folder;
}

constexpr cli::OptionRule kOptions[] = {
    {"--save-dir", "DIR"}, {"--fps", "N"}, {"--scale", "N"}, {"--shadow", "HOW"}};

}  // namespace

// A folder holds a game when SecondBlockCandidate(folder, 0) names a regular file. The
// executable's folder is tried first, then each demo path in order. The executable's folder is
// returned even when no game is found there.
std::string DefaultGameDir(const std::string& executableDir) {
  std::error_code error;
  if (std::filesystem::is_regular_file(files::Utf8Path(files::SecondBlockCandidate(executableDir, 0)), error))
    return executableDir;
  // An installed washi lies in <prefix>/bin, its demo in <prefix>/share; in
  // the build tree the executable lies in app/ and the built demo in demo/.
  static constexpr const char* kDemoBesideExecutable[] = {"../share/washi/demo", "../demo"};
  for (const char* relative : kDemoBesideExecutable) {
    // For /usr/bin/ the first candidate normalizes to /usr/share/washi/demo and is returned as
    // /usr/share/washi/demo/.
    const std::filesystem::path demo = (files::Utf8Path(executableDir) / relative).lexically_normal();
    const std::string demoDir = files::WithTrailingSeparator(files::Utf8Text(demo));
    if (std::filesystem::is_regular_file(files::Utf8Path(files::SecondBlockCandidate(demoDir, 0)), error))
      return demoDir;
  }
  return executableDir;
}

const char* PlayUsageText() {
#ifdef _WIN32
  // Windows keeps a user's program data in the local application data
  // folder, sets its DPI for every program, and has no compositor to draw a
  // live shadow for us.
  return "usage: washi play [GAME_DIR] [--save-dir DIR] [--fps N] [--scale N]\n"
         "\n"
         "Plays a game in its paper window. GAME_DIR holds Block\\DIV<n>\\Block<m>.dat and\n"
         "CD\\Track<n>.wav; without it, the folder of washi.exe.\n"
         "\n"
         "  --save-dir DIR   keep the memo store in DIR, an existing folder (default: the\n"
         "                   game's own folder, %LOCALAPPDATA%\\washi\\<name of GAME_DIR>\\,\n"
         "                   made when the game first saves)\n"
         "  --fps N          main-loop turns a second (default 60; 0: as fast as possible)\n"
         "  --scale N        draw the window N times as large, 1 to 4 (default: WASHI_SCALE,\n"
         "                   else from the display's DPI setting: 2 from 144, 3 from 192)\n"
         "  --help           show this text\n"
         "\n"
         "In the window, F1 lists the keys; F11 shows the page full screen, and back.\n";
#else
  return "usage: washi play [GAME_DIR] [--save-dir DIR] [--fps N] [--scale N]\n"
         "                  [--shadow capture|live]\n"
         "\n"
         "Plays a game in its paper window. GAME_DIR holds Block/DIV<n>/Block<m>.dat and\n"
         "CD/Track<n>.wav; without it, the folder of the washi executable, or else the\n"
         "demo installed with washi (../share/washi/demo beside the executable's folder)\n"
         "or built beside it (../demo).\n"
         "\n"
         "  --save-dir DIR   keep the memo store in DIR, an existing folder (default: the\n"
         "                   game's own folder, $XDG_DATA_HOME/washi/<name of GAME_DIR>/,\n"
         "                   or ~/.local/share/washi/<name of GAME_DIR>/ without the\n"
         "                   variable; made, private to you, when the game first saves)\n"
         "  --fps N          main-loop turns a second (default 60; 0: as fast as possible)\n"
         "  --scale N        draw the window N times as large, 1 to 4 (default: WASHI_SCALE,\n"
         "                   else from the desktop's Xft.dpi: 2 from 144, 3 from 192)\n"
         "  --shadow HOW     capture: the shadow darkens a capture of the screen behind\n"
         "                   the window; live: a see-through shadow that a compositor\n"
         "                   blends with whatever lies behind (default: live where a\n"
         "                   compositor runs)\n"
         "  --help           show this text\n"
         "\n"
         "In the window, F1 lists the keys; F11 shows the page full screen, and back.\n";
#endif
}

PlayOptions ParsePlayOptions(std::span<char*> args) {
  const cli::CommandLine line = cli::ParseCommandLine(args, {"GAME_DIR", false, kOptions});
  PlayOptions options;
  options.Help = line.help;
  // With --help nothing else is read, so no folder check or home-folder lookup can fail before the
  // usage is shown.
  if (options.Help) return options;
  if (const auto fps = line.Value("--fps"))
    options.TurnsPerSecond = cli::WholeNumber("--fps", *fps, MaxTurnsPerSecond);
  // Scale and shadow are read before any folder, so a bad value is reported even when no game can
  // be found.
  options.Scale = AskedScale(line.Value("--scale"), std::getenv("WASHI_SCALE"));
  if (const auto shadow = line.Value("--shadow")) options.Shadow = ParseShadow(*shadow);
  options.GameDir =
      line.operand ? ExistingDirectory(*line.operand, "game folder") : DefaultGameDir(ExecutableDirectory());
  // A named save folder must already exist and is used as given, so SaveDirIsDefault stays false.
  if (const auto saveDir = line.Value("--save-dir")) {
    options.TempDir = ExistingDirectory(*saveDir, "save folder");
    return options;
  }
  // Otherwise the game's own folder in the user's data directory is used. It may not exist yet,
  // and SaveDirIsDefault tells the player so.
  const std::optional<std::string> gameSaves = files::UserGameSaveDir(options.GameDir);
  if (!gameSaves) {
    throw cli::CommandError(cli::ExitStatus::Failed,
                            "cannot tell where your home folder is (HOME is not set) to keep the memo store "
                            "in; name a folder with --save-dir DIR");
  }
  options.TempDir = *gameSaves;
  options.SaveDirIsDefault = true;
  return options;
}

int32_t ParseScale(std::string_view source, std::string_view text) {
  int32_t scale = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
  // Rejects empty text, text from_chars cannot read, trailing characters and values outside
  // SmallestScale..LargestScale. For "2x", end stops after the 2, so it fails.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || scale < SmallestScale ||
      scale > LargestScale) {
    throw cli::UsageError(std::string(source) + " '" + std::string(text) + "' is not a whole number from " +
                          std::to_string(SmallestScale) + " to " + std::to_string(LargestScale));
  }
  return scale;
}

std::optional<int32_t> AskedScale(std::optional<std::string_view> fromCommandLine,
                                  const char* fromEnvironment) {
  // The command line wins over the environment. An empty WASHI_SCALE counts as unset, while a
  // non-empty bad value is still an error.
  if (fromCommandLine) return ParseScale("--scale", *fromCommandLine);
  if (fromEnvironment != nullptr && *fromEnvironment != '\0')
    return ParseScale("WASHI_SCALE", fromEnvironment);
  return std::nullopt;
}

ShadowPath ParseShadow(const std::string& text) {
  // Matching is exact, so "Live" is rejected. ByCompositor cannot be asked for by name; it is only
  // the default when --shadow is absent.
  if (text == "capture") return ShadowPath::Capture;
  if (text == "live") return ShadowPath::Live;
  throw cli::UsageError("--shadow '" + text + "' is neither capture nor live");
}

}  // namespace washi
