/*
 * Builds in memory the entries of each download and the texts it carries, and turns a title into a
 * name that both systems accept for a file or folder. LinuxContents and WindowsContents gather the
 * player with their own texts. WithGame then places everything under one folder named game.Name,
 * followed by the game's files under NAME/. AddWithFolders puts an entry for every parent folder
 * before the first entry inside it, so the archivers receive a list in which folders come before
 * their contents.
 */
#include "tools/export/export_contents.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "tools/export/licence_texts.h"

namespace washi::exporting {

namespace {

// Room for the longest path under the name ("NAME/Block/DIV4095/Block65535.dat"
// is well within ustar's and every file system's limits at this length).
constexpr size_t kLongestName = 64;

std::vector<uint8_t> Bytes(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Windows' Notepad of old shows a file whose lines end in "\n" alone as one line.
std::string WithCrLf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Folders first, then the files of each, as an archiver lists them.
void AddWithFolders(std::vector<ArchiveEntry>& entries, ArchiveEntry entry) {
  // Each prefix before a '/' names a folder. "NAME/Block/DIV0/Block0.dat" adds "NAME",
  // "NAME/Block" and "NAME/Block/DIV0", each only if no entry with that path exists yet.
  for (size_t slash = entry.Path.find('/'); slash != std::string::npos;
       slash = entry.Path.find('/', slash + 1)) {
    const std::string folder = entry.Path.substr(0, slash);
    bool known = false;
    for (const ArchiveEntry& existing : entries) known = known || existing.Path == folder;
    if (!known) entries.push_back({folder, EntryKind::Folder, {}});
  }
  entries.push_back(std::move(entry));
}

std::vector<ArchiveEntry> WithGame(const ExportedGame& game, std::vector<ArchiveEntry> own) {
  std::vector<ArchiveEntry> entries;
  // The root folder comes first, so it precedes everything inside it.
  entries.push_back({game.Name, EntryKind::Folder, {}});
  for (ArchiveEntry& entry : own) AddWithFolders(entries, std::move(entry));
  for (const ArchiveEntry& file : game.GameFiles) {
    ArchiveEntry entry = file;
    entry.Path = game.Name + "/" + file.Path;
    AddWithFolders(entries, std::move(entry));
  }
  return entries;
}

// A value of a desktop entry: a backslash is its escape character.
std::string DesktopValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// For example, "  The Lantern: Part 2. " has ':' replaced by '-' and the spaces and dot trimmed at
// both ends, giving "The Lantern- Part 2". A title made only of spaces and dots gives "game".
std::string ArchiveName(const std::string& title) {
  std::string name;
  for (char c : title) {
    const bool forbidden = static_cast<unsigned char>(c) < 0x20 ||
                           std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
    name += forbidden ? '-' : c;
  }
  const size_t first = name.find_first_not_of(" .");
  if (first == std::string::npos) return "game";
  name = name.substr(first, name.find_last_not_of(" .") - first + 1);
  // The name is cut to 64 bytes. If byte 64 continues a UTF-8 character, the cut moves back to
  // that character's first byte, so the whole character is dropped. The trim that follows can
  // leave nothing, which gives "game".
  if (name.size() > kLongestName) {
    size_t cut = kLongestName;
    // Back to the first byte of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
    name.resize(cut);
    name = name.substr(0, name.find_last_not_of(" .") + 1);
  }
  if (name.empty()) return "game";
  // Windows keeps these names for devices, whatever follows a dot.
  std::string stem = name.substr(0, name.find('.'));
  for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool device = stem == "con" || stem == "prn" || stem == "aux" || stem == "nul" ||
                      ((stem.starts_with("com") || stem.starts_with("lpt")) && stem.size() == 4 &&
                       stem[3] >= '1' && stem[3] <= '9');
  return device ? name + "-game" : name;
}

// Only an empty title or a control character (below 0x20, or DEL) is refused; other characters are
// left for ArchiveName to replace.
std::string TitleProblem(const std::string& title) {
  if (title.empty()) return "the title is empty";
  for (char c : title) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "the title holds a control character";
  }
  return {};
}

// The script resolves links to itself, passes its own folder to the player as the game, and
// forwards its own arguments.
std::string PlayScript() {
  return "#!/bin/sh\n"
         "# Plays the game that lies beside this script, with the player beside it.\n"
         "here=$(dirname \"$(readlink -f \"$0\")\")\n"
         "exec \"$here/washi\" play \"$here\" \"$@\"\n";
}

// sh -c receives the path %k stands for as $0 and runs play.sh from that path's folder. The title
// passes through DesktopValue in both Name and Comment.
std::string DesktopEntry(const ExportedGame& game) {
  // A menu entry cannot name a program relative to itself; %k is the entry's
  // own file, whose folder holds play.sh.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         DesktopValue(game.Title) +
         "\n"
         "Comment=Play " +
         DesktopValue(game.Title) +
         "\n"
         "Exec=sh -c \"exec \\\\\"\\\\$(dirname \\\\\"\\\\$0\\\\\")/play.sh\\\\\"\" %k\n"
         "Terminal=false\n"
         "Categories=Game;\n";
}

// The progress folder named in the text uses game.Name, the same name as the unpacked folder.
std::string WindowsReadme(const ExportedGame& game) {
  return game.Title +
         "\n\n"
         "To play, open washi.exe in this folder (double-click it). The game lies\n"
         "beside it; keep the folder together.\n\n"
         "Drag the paper by its top strip; the cross at its right end closes it.\n"
         "F1 shows the keys.\n\n"
         "Your progress is kept in %LOCALAPPDATA%\\washi\\" +
         game.Name +
         "\n"
         "(after the name of this folder).\n\n"
         "Made with washi " +
         game.Version +
         ". LICENSE.txt says under which terms\n"
         "washi.exe comes.\n";
}

// The player, play.sh and the desktop entry are Program entries, so the tar archive gives them
// mode 0755.
std::vector<ArchiveEntry> LinuxContents(const ExportedGame& game, std::vector<uint8_t> player) {
  std::vector<ArchiveEntry> own;
  own.push_back({game.Name + "/washi", EntryKind::Program, std::move(player)});
  own.push_back({game.Name + "/play.sh", EntryKind::Program, Bytes(PlayScript())});
  own.push_back({game.Name + "/" + game.Name + ".desktop", EntryKind::Program, Bytes(DesktopEntry(game))});
  own.push_back({game.Name + "/LICENSE", EntryKind::File, Bytes(WashiLicenceText)});
  return WithGame(game, std::move(own));
}

std::vector<ArchiveEntry> WindowsContents(const ExportedGame& game, std::vector<uint8_t> player) {
  std::vector<ArchiveEntry> own;
  own.push_back({game.Name + "/washi.exe", EntryKind::Program, std::move(player)});
  // Both texts get CRLF line ends; the licence is followed by a newline and then the Windows
  // player's notices.
  own.push_back({game.Name + "/README.txt", EntryKind::File, Bytes(WithCrLf(WindowsReadme(game)))});
  own.push_back({game.Name + "/LICENSE.txt", EntryKind::File,
                 Bytes(WithCrLf(std::string(WashiLicenceText) + "\n" + WindowsPlayerNoticesText))});
  return WithGame(game, std::move(own));
}

}  // namespace washi::exporting
