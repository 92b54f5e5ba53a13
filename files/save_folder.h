#pragma once

// Where a game's memo store is kept when the command line names no folder:
// one folder per game in the user's data directory, which, unlike the
// temporary directory, survives a restart, and which no other game shares.

#include <optional>
#include <string>

namespace washi::files {

// $XDG_DATA_HOME/washi/<name of the game folder>/, or, when that variable is
// unset or not an absolute path, ~/.local/share/washi/<name>/. `dataHome`
// and `home` are the values of XDG_DATA_HOME and HOME, or null; without a
// usable HOME the account's home folder is asked for. Ends in '/'. Nothing
// when no home folder can be found.
std::optional<std::string> GameSaveDir(const std::string& gameDir, const char* dataHome, const char* home);

// The game's folder in this user's data directory as the system keeps it:
// GameSaveDir with $XDG_DATA_HOME and $HOME; on Windows
// %LOCALAPPDATA%\washi\<name of the game folder>\. Ends in a separator.
// Nothing when no such directory can be found.
std::optional<std::string> UserGameSaveDir(const std::string& gameDir);

// $XDG_CONFIG_HOME/washi/, or, when that variable is unset or not an
// absolute path, ~/.config/washi/: where the reader's own settings are kept.
// `configHome` and `home` as for GameSaveDir. Ends in '/'.
std::optional<std::string> ConfigDir(const char* configHome, const char* home);

// ConfigDir with $XDG_CONFIG_HOME and $HOME; on Windows %APPDATA%\washi\,
// which roams with the user. Ends in a separator. Nothing when no such
// directory can be found.
std::optional<std::string> UserConfigDir();

// Makes the folder `dir` and every missing folder above it, each readable
// and writable by its owner only; folders already there are left as they
// are. Throws FileError naming the folder that cannot be made.
void MakePrivateFolders(const std::string& dir);

}  // namespace washi::files
