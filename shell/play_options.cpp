#include "shell/play_options.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "cli/command_error.h"
#include "cli/command_line.h"
#include "files/block_files.h"
#include "files/file_access.h"

namespace washi {

namespace {

std::string ExistingDirectory(const std::string& path, const char* what) {
  std::error_code error;
  if (!std::filesystem::is_directory(path, error)) {
    throw cli::UsageError(std::string(what) + " '" + path + "' is not a folder that can be opened");
  }
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return files::WithTrailingSeparator(error ? path : absolute.lexically_normal().string());
}

std::string ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw cli::UsageError("cannot tell where the washi executable lies; name the game folder");
  return files::WithTrailingSeparator(executable.parent_path().string());
}

constexpr cli::OptionRule kOptions[] = {{"--save-dir", "DIR"}, {"--fps", "N"}};

}  // namespace

std::string DefaultGameDir(const std::string& executableDir) {
  std::error_code error;
  if (std::filesystem::is_regular_file(files::SecondBlockCandidate(executableDir, 0), error))
    return executableDir;
  // An installed washi lies in <prefix>/bin, its demo in <prefix>/share.
  const std::filesystem::path demo =
      (std::filesystem::path(executableDir) / ".." / "share" / "washi" / "demo").lexically_normal();
  if (std::filesystem::is_regular_file(
          files::SecondBlockCandidate(files::WithTrailingSeparator(demo.string()), 0), error))
    return files::WithTrailingSeparator(demo.string());
  return executableDir;
}

const char* PlayUsageText() {
  return "usage: washi play [GAME_DIR] [--save-dir DIR] [--fps N]\n"
         "\n"
         "Plays a game in its paper window. GAME_DIR holds Block/DIV<n>/Block<m>.dat and\n"
         "CD/Track<n>.wav; without it, the folder of the washi executable, or else the\n"
         "demo installed with washi (../share/washi/demo beside the executable's folder).\n"
         "\n"
         "  --save-dir DIR   keep the memo save file in DIR (default: $TMPDIR or /tmp)\n"
         "  --fps N          main-loop turns a second (default 60; 0: as fast as possible)\n"
         "  --help           show this text\n";
}

PlayOptions ParsePlayOptions(std::span<char*> args) {
  const cli::CommandLine line = cli::ParseCommandLine(args, {"GAME_DIR", false, kOptions});
  PlayOptions options;
  options.Help = line.help;
  if (options.Help) return options;
  if (const auto fps = line.Value("--fps"))
    options.TurnsPerSecond = cli::WholeNumber("--fps", *fps, MaxTurnsPerSecond);
  options.GameDir =
      line.operand ? ExistingDirectory(*line.operand, "game folder") : DefaultGameDir(ExecutableDirectory());
  const auto saveDir = line.Value("--save-dir");
  options.TempDir = saveDir ? ExistingDirectory(*saveDir, "save folder") : files::SystemTempDir();
  return options;
}

}  // namespace washi
