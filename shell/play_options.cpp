/*
 * Turns the play command's arguments into PlayOptions. Flags and the one optional game folder are
 * read in a single pass. Then the game folder is checked, or taken from the executable's folder.
 * The save folder is either given and checked, or derived from the game folder and the data and
 * home variables. Each bad argument ends parsing with a cli::UsageError naming it.
 */
#include "shell/play_options.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "cli/command_error.h"
#include "files/file_access.h"
#include "shell/save_folder.h"

namespace washi {

namespace {

// Uses the error_code forms, so a path that cannot be examined counts as not a folder rather than
// throwing. When absolute fails, the path is kept as given; either way it gains a trailing
// separator.
std::string ExistingDirectory(const std::string& path, const char* what) {
  std::error_code error;
  if (!std::filesystem::is_directory(path, error)) {
    throw cli::UsageError(std::string(what) + " '" + path + "' is not a folder that can be opened");
  }
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return files::WithTrailingSeparator(error ? path : absolute.lexically_normal().string());
}

// Reads the /proc/self/exe link; if that fails the user must name the folder.
std::string ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw cli::UsageError("cannot tell where the washi executable lies; name the game folder");
  return files::WithTrailingSeparator(executable.parent_path().string());
}

// from_chars takes digits only. "60" gives 60, while "+5", "-1", "60x", an empty text and an
// overflowing number all throw, as does anything above MaxTurnsPerSecond.
uint32_t ParseTurnsPerSecond(std::string_view text) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > MaxTurnsPerSecond) {
    throw cli::UsageError("--fps wants a whole number from 0 to " + std::to_string(MaxTurnsPerSecond) +
                          ", not '" + std::string(text) + "'");
  }
  return value;
}

}  // namespace

const char* PlayUsageText() {
  return "usage: washi play [GAME_DIR] [--save-dir DIR] [--fps N]\n"
         "\n"
         "Plays a game in its paper window. GAME_DIR holds Block/DIV<n>/Block<m>.dat and\n"
         "CD/Track<n>.wav; without it, the folder of the washi executable.\n"
         "\n"
         "  --save-dir DIR   keep the memo store in DIR, an existing folder (default: the\n"
         "                   game's own folder, $XDG_DATA_HOME/washi/<name of GAME_DIR>/,\n"
         "                   or ~/.local/share/washi/<name of GAME_DIR>/ without the\n"
         "                   variable; made, private to you, when the game first saves)\n"
         "  --fps N          main-loop turns a second (default 60; 0: as fast as possible)\n"
         "  --help           show this text\n"
         "\n"
         "In the window, F1 lists the keys.\n";
}

PlayOptions ParsePlayOptions(std::span<char*> args) {
  PlayOptions options;
  std::string gameDir;
  std::string saveDir;
  bool haveGameDir = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Consumes the next argument by advancing i, so a value is never read as an option of its own.
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= args.size()) throw cli::UsageError(std::string(name) + " needs a value");
      return args[++i];
    };
    // Help does not stop the loop: a later bad argument still throws.
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
    } else if (arg == "--save-dir") {
      saveDir = value("--save-dir");
    } else if (arg == "--fps") {
      options.TurnsPerSecond = ParseTurnsPerSecond(value("--fps"));
    } else if (arg.starts_with("-") && arg != "-") {
      throw cli::UsageError("unknown option '" + std::string(arg) + "'");
    } else if (haveGameDir) {
      throw cli::UsageError("one game folder only, not also '" + std::string(arg) + "'");
    } else {
      gameDir = arg;
      haveGameDir = true;
    }
  }
  // Help returns before any folder is checked or looked up.
  if (options.Help) return options;
  options.GameDir = haveGameDir ? ExistingDirectory(gameDir, "game folder") : ExecutableDirectory();
  // An empty value given to --save-dir also counts as none given.
  if (saveDir.empty()) {
    // Either variable may be unset, and getenv then passes null to GameSaveDir.
    options.TempDir = GameSaveDir(options.GameDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    options.SaveDirIsDefault = true;
  } else {
    options.TempDir = ExistingDirectory(saveDir, "save folder");
  }
  return options;
}

}  // namespace washi
