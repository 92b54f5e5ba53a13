/*
 * Locates the scene tools from the kernel's record of the running executable and replaces this
 * process with them, passing the tools' path as argv[0], then the command name and its arguments
 * unchanged.
 */
#include "app/scene_tools.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cli/command_error.h"

namespace washi {

std::string SceneToolsPath(const std::string& executable) {
  const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
  return (folder / WASHI_SCENE_TOOLS_FROM_BIN / "washi-scene-tools").lexically_normal().string();
}

std::string ThisExecutable() {
  std::error_code error;
  // Any error reading the link, such as no /proc, becomes a command error.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    throw cli::CommandError(cli::ExitStatus::Failed,
                            "cannot tell where the washi executable lies: " + error.message());
  }
  return executable.string();
}

void RunInSceneTools(const char* command, std::span<char*> args) {
  const std::string tools = SceneToolsPath(ThisExecutable());
  std::vector<char*> argv;
  // The three extra slots hold the tools' path, the command name and the terminating null.
  argv.reserve(args.size() + 3);
  argv.push_back(const_cast<char*>(tools.c_str()));
  argv.push_back(const_cast<char*>(command));
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(nullptr);
  ::execv(tools.c_str(), argv.data());
  // execv returns only when it fails; errno is saved at once so that building the message cannot
  // change it.
  const int reason = errno;
  throw cli::CommandError(cli::ExitStatus::Failed, "cannot start the scene tools " + tools + ": " +
                                                       std::strerror(reason) +
                                                       " (they come with washi: install it whole)");
}

}  // namespace washi
