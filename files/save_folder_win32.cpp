// Where a game's memo store is kept on Windows: the user's local application
// data, which Windows keeps private to the user and does not roam.

#include <shlobj.h>
#include <windows.h>

#include "files/file_access.h"
#include "files/file_error.h"
#include "files/save_folder.h"
#include "files/wide_text_win32.h"

namespace washi::files {

namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// The last part of the game folder's path, which names the game.
std::string GameName(const std::string& gameDir) {
  std::string path = gameDir;
  while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
  const size_t separator = path.find_last_of("/\\");
  std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  // "C:" is a drive's root, which has no name of its own.
  if (name.size() == 2 && name[1] == ':') name.clear();
  return name.empty() ? "root" : name;
}

// The known folder `id`, or else the environment's `variable`.
std::optional<std::string> KnownFolder(REFKNOWNFOLDERID id, const wchar_t* variable) {
  wchar_t* folder = nullptr;
  std::optional<std::string> found;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &folder)) && folder[0] != L'\0') found = Narrow(folder);
  CoTaskMemFree(folder);
  if (found) return found;
  if (const wchar_t* fromEnvironment = _wgetenv(variable); fromEnvironment != nullptr && fromEnvironment[0] != L'\0')
    return Narrow(fromEnvironment);
  return std::nullopt;
}

std::optional<std::string> LocalAppData() {
  return KnownFolder(FOLDERID_LocalAppData, L"LOCALAPPDATA");
}

}  // namespace

std::optional<std::string> UserGameSaveDir(const std::string& gameDir) {
  const std::optional<std::string> data = LocalAppData();
  if (!data) return std::nullopt;
  std::string dir = *data;
  if (!IsSeparator(dir.back())) dir += '\\';
  return dir + "washi\\" + GameName(gameDir) + "\\";
}

std::optional<std::string> UserConfigDir() {
  const std::optional<std::string> roaming = KnownFolder(FOLDERID_RoamingAppData, L"APPDATA");
  if (!roaming) return std::nullopt;
  std::string dir = *roaming;
  if (!IsSeparator(dir.back())) dir += '\\';
  return dir + "washi\\";
}

// The folders inherit the access rules of the one they are made in; under
// the local application data those already keep other users out.
void MakePrivateFolders(const std::string& dir) {
  size_t at = 0;
  // A share's \\server\share cannot be made; its folders can.
  if (dir.size() > 2 && IsSeparator(dir[0]) && IsSeparator(dir[1])) {
    for (int separators = 0; at < dir.size() && separators < 4; ++at)
      if (IsSeparator(dir[at])) ++separators;
  }
  while (at < dir.size()) {
    const size_t next = dir.find_first_of("/\\", at);
    const size_t end = next == std::string::npos ? dir.size() : next;
    const std::string path = dir.substr(0, end);
    at = end + 1;
    if (path.empty() || (path.size() == 2 && path[1] == ':')) continue;  // a root or a drive
    if (CreateDirectoryW(Widen(path).c_str(), nullptr)) continue;
    const DWORD error = GetLastError();
    if (IsDirectory(path)) continue;
    if (error == ERROR_ALREADY_EXISTS)
      throw FileError(FileAction::CreateFolder, path, "something other than a folder stands there");
    throw FileError(FileAction::CreateFolder, path, SystemErrorText(error));
  }
}

}  // namespace washi::files
