#pragma once

// What each system's download holds: the player, the game beside it (where
// the player looks for a game when it is started without one), the way to
// start it there, and the licence. Built in memory; the command writes it.

#include <string>
#include <vector>

#include "tools/export/archive_entry.h"

namespace washi::exporting {

struct ExportedGame {
  std::string Title;    // as the reader sees it: the README, the menu entry
  std::string Name;     // ArchiveName(Title): the archive's and its folder's name
  std::string Version;  // of the washi that exports it
  // The game's files, paths relative to the game folder ("Block/DIV0/Block0.dat").
  std::vector<ArchiveEntry> GameFiles;
};

// `title` made fit to name a file on Linux and on Windows: the characters
// that either forbids become '-', spaces and dots leave both ends, and a long
// title is cut (never inside a character) so that every path in the archive
// fits; "game" when nothing is left, and "-game" added to a name Windows
// keeps for a device ("con", "lpt1").
std::string ArchiveName(const std::string& title);

// Empty when `title` can name the download; else what is wrong with it.
std::string TitleProblem(const std::string& title);

// NAME/washi, NAME/play.sh, NAME/NAME.desktop, NAME/LICENSE and the game.
std::vector<ArchiveEntry> LinuxContents(const ExportedGame& game, std::vector<uint8_t> player);

// NAME/washi.exe, NAME/README.txt, NAME/LICENSE.txt and the game.
std::vector<ArchiveEntry> WindowsContents(const ExportedGame& game, std::vector<uint8_t> player);

// The texts the downloads carry, kept apart for the tests.
std::string PlayScript();
std::string DesktopEntry(const ExportedGame& game);
std::string WindowsReadme(const ExportedGame& game);

}  // namespace washi::exporting
