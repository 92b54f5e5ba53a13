/*
 * Finds the POSIX folders for a game's saves and the reader's settings, following the XDG base
 * directory variables with a fallback under the home folder, and creates such folders owner-only.
 * GameSaveDir and ConfigDir take the variables as arguments; the User variants feed them from the
 * environment.
 */
#include "files/save_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/file_access.h"
#include "files/file_error.h"

namespace washi::files {

namespace {

bool IsAbsolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

std::optional<std::string> HomeFolder(const char* home) {
  if (IsAbsolute(home)) return std::string(home);
  // A fixed scratch size for the passwd strings; if getpwuid_r cannot fit them it fails, and no
  // home folder is returned.
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      IsAbsolute(found->pw_dir)) {
    return found->pw_dir;
  }
  return std::nullopt;
}

// The last part of the game folder's path, which names the game.
std::string GameName(const std::string& gameDir) {
  std::string path = gameDir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A game at the root of the file system has no name of its own.
  return name.empty() ? "root" : name;
}

}  // namespace

std::optional<std::string> GameSaveDir(const std::string& gameDir, const char* dataHome, const char* home) {
  // Relative paths in XDG_DATA_HOME are to be ignored, as the base
  // directory convention says.
  std::string data;
  if (IsAbsolute(dataHome)) {
    data = dataHome;
  } else {
    const std::optional<std::string> homeFolder = HomeFolder(home);
    if (!homeFolder) return std::nullopt;
    // Reached for an unset, empty or relative XDG_DATA_HOME; with HOME=/home/u this gives
    // /home/u/.local/share.
    data = *homeFolder + "/.local/share";
  }
  return WithTrailingSeparator(data) + "washi/" + GameName(gameDir) + "/";
}

std::optional<std::string> UserGameSaveDir(const std::string& gameDir) {
  return GameSaveDir(gameDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::optional<std::string> ConfigDir(const char* configHome, const char* home) {
  std::string config;
  if (IsAbsolute(configHome)) {
    config = configHome;
  } else {
    const std::optional<std::string> homeFolder = HomeFolder(home);
    if (!homeFolder) return std::nullopt;
    config = *homeFolder + "/.config";
  }
  return WithTrailingSeparator(config) + "washi/";
}

std::optional<std::string> UserConfigDir() {
  return ConfigDir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

void MakePrivateFolders(const std::string& dir) {
  std::string path;
  size_t at = 0;
  while (at < dir.size()) {
    const size_t next = dir.find('/', at);
    const size_t end = next == std::string::npos ? dir.size() : next;
    // Each prefix up to the next '/' is made in turn, so "/a/b/" tries "/a" then "/a/b"; the
    // trailing '/' ends the loop without an empty step.
    path = dir.substr(0, end);
    at = end + 1;
    if (path.empty()) continue;  // the root
    if (::mkdir(path.c_str(), 0700) == 0) continue;
    // Kept before stat can overwrite errno, so the message says why mkdir failed.
    const int error = errno;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
      if (S_ISDIR(status.st_mode)) continue;
      throw FileError(FileAction::CreateFolder, path, "something other than a folder stands there");
    }
    throw FileError(FileAction::CreateFolder, path, std::strerror(error));
  }
}

}  // namespace washi::files
