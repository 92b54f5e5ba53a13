// washi export: a compiled game made into what a reader downloads, one
// archive per system, named after the game's title.

#include "tools/export/export_command.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "cli/command_error.h"
#include "cli/command_line.h"
#include "files/block_files.h"
#include "files/file_access.h"
#include "files/file_error.h"
#include "files/game_folder.h"
#include "tools/export/export_contents.h"
#include "tools/export/tar_gz_archive.h"
#include "tools/export/zip_archive.h"

namespace washi {

namespace {

namespace fs = std::filesystem;
using cli::CommandError;
using cli::ExitStatus;
using exporting::ArchiveEntry;
using exporting::EntryKind;
using exporting::ExportedGame;

// Printed to stdout for --help, after which the command returns without touching any folder.
constexpr const char* kUsage =
    "usage: washi export GAME_DIR --linux|--windows|--web [--title TEXT] -o OUT\n"
    "  Makes what a reader downloads to play the compiled game GAME_DIR, one\n"
    "  archive per system named (several may be named at once), in the folder OUT:\n"
    "  --linux        TITLE-linux-x86_64.tar.gz: the player, the game, play.sh and\n"
    "                 a menu entry; unpacked, play.sh plays the game\n"
    "  --windows      TITLE-windows-x86_64.zip: washi.exe, the game and a README;\n"
    "                 unpacked, washi.exe plays the game\n"
    "  --web          a web site that plays the game in a browser (not in this\n"
    "                 build of washi yet)\n"
    "  --title TEXT   the game's title, which names the downloads and the menu\n"
    "                 entry (default: the name of GAME_DIR)\n"
    "  -o OUT         the folder to write them to: a new one, or one that holds\n"
    "                 earlier exports only, whose archives of the same name are\n"
    "                 replaced\n";

// --title and -o take values, read through line.Value; the other three are flags, read through
// line.Has.
constexpr cli::OptionRule kOptions[] = {
    {"--linux", ""}, {"--windows", ""}, {"--web", ""}, {"--title", "TEXT"}, {"-o", "OUT", true}};

using Packer = std::vector<ArchiveEntry> (*)(const ExportedGame&, std::vector<uint8_t>);
using Archiver = std::vector<uint8_t> (*)(std::span<const ArchiveEntry>, int64_t);

// One download per system. A system without a packer is not part of this
// build; its option is still known, so that asking for it says so.
struct ExportSystem {
  // Matched against the parsed command line; the same text names the system in error messages.
  std::string_view Option;
  // Empty for --web, which IsExportArchive therefore never counts.
  std::string_view Suffix;  // after the name: the archive's file name
  // Null for a system missing from this build; RunExportCommand refuses it before reading
  // anything.
  Packer Pack;
  Archiver Archive;
};

// This order, not the order on the command line, is the order in which players are read and
// archives written.
constexpr ExportSystem kSystems[] = {
    {"--linux", "-linux-x86_64.tar.gz", exporting::LinuxContents, exporting::TarGzArchive},
    {"--windows", "-windows-x86_64.zip", exporting::WindowsContents, exporting::ZipArchive},
    {"--web", "", nullptr, nullptr},
};

CommandError Failure(const std::string& message) {
  return CommandError(ExitStatus::Failed, message);
}

// "Lantern-linux-x86_64.tar.gz" counts as an archive, but a file named just "-linux-x86_64.tar.gz"
// does not, because the name must be longer than the suffix. The empty suffix is skipped, since it
// would match every name.
bool IsExportArchive(const std::string& fileName) {
  return std::any_of(std::begin(kSystems), std::end(kSystems), [&](const ExportSystem& system) {
    return !system.Suffix.empty() && fileName.size() > system.Suffix.size() &&
           fileName.ends_with(system.Suffix);
  });
}

// OUT may be written to when it is new, or a folder that holds nothing but
// earlier exports: anything else may be someone's work.
void CheckOutputFolder(const fs::path& out) {
  // A status that cannot be read counts as absent here, which leaves the folder to
  // create_directories later.
  std::error_code code;
  const fs::file_status status = fs::symlink_status(out, code);
  if (!fs::exists(status)) return;
  // symlink_status does not follow a link, so a link to a folder is refused rather than written
  // through.
  if (fs::is_symlink(status))
    throw Failure(out.string() + " is a symbolic link; name the output folder itself");
  if (!fs::is_directory(status)) throw Failure(out.string() + " exists and is not a folder");
  // The loop stops at the first entry that is not a plain, unlinked file with an export's name.
  // is_regular_file follows links, which is why is_symlink is checked as well.
  for (const fs::directory_entry& entry : fs::directory_iterator(out, code)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || entry.is_symlink() || !IsExportArchive(name)) {
      throw Failure(out.string() + " holds " + name +
                    ", which an export does not; it is not replaced (choose another -o folder or remove it)");
    }
  }
  // An error while opening or listing the folder lands in code and is reported here.
  if (code) throw Failure(out.string() + ": cannot list the folder: " + code.message());
}

// Turns a FileError into a CommandError, so every failure of the command has the same type.
std::vector<uint8_t> ReadFile(const std::string& path) {
  try {
    return files::ReadWholeFile(path);
  } catch (const FileError& error) {
    throw Failure(error.what());
  }
}

// The game's own files: its blocks and tracks, nothing else that may lie in
// the folder.
std::vector<ArchiveEntry> GameFiles(const fs::path& gameDir) {
  // Only the Block and CD subfolders are taken, and either one may be missing. Every file is read
  // whole into memory.
  std::vector<ArchiveEntry> entries;
  for (const char* part : {"Block", "CD"}) {
    std::error_code code;
    if (!fs::is_directory(gameDir / part, code)) continue;
    std::vector<fs::path> paths;
    // The loop stops at the first listing error, which is reported just below.
    for (auto it = fs::recursive_directory_iterator(gameDir / part, code); !code && it != fs::end(it);
         it.increment(code)) {
      if (it->is_regular_file()) paths.push_back(it->path());
    }
    if (code) throw Failure((gameDir / part).string() + ": cannot list the folder: " + code.message());
    // Sorted so that an archive lists the files in the same order on every run, whatever order the
    // file system returns them in.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
      // For example, GAME/Block/DIV0/Block0.dat becomes the entry "Block/DIV0/Block0.dat", with
      // '/' separators on every system.
      entries.push_back({path.lexically_relative(gameDir).generic_string(), EntryKind::File, ReadFile(path)});
    }
  }
  return entries;
}

// Written beside its final name and renamed over it, so that a reader never
// finds half an archive, nor loses the earlier one to a failed export.
void WriteArchive(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // For example, OUT/Lantern-linux-x86_64.tar.gz is staged as
  // OUT/.Lantern-linux-x86_64.tar.gz.XXXXXX. mkstemp creates a unique file in the same folder, so
  // the rename later stays on one file system.
  std::string staging = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int descriptor = mkstemp(staging.data());
  if (descriptor < 0) throw Failure("cannot write beside " + path.string() + ": " + std::strerror(errno));
  // Only the unique file's creation is needed from mkstemp; ofstream reopens it by name and
  // truncates it.
  close(descriptor);
  std::ofstream out(staging, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // mkstemp makes the file for its owner alone; an archive is for sharing.
  std::error_code code;
  // Gives the file mode 0644.
  fs::permissions(
      staging,
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, code);
  // A failed write, a failed permission change or a failed rename all remove the staging file. The
  // archive already at path is left as it was, because no rename took place.
  if (!out || code || std::rename(staging.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    fs::remove(staging, code);
    throw Failure("cannot write " + path.string() + ": " + reason);
  }
}

}  // namespace

// Everything that can be checked is checked before the first write: the systems, the game folder,
// the title, the output folder and the players. Only then are the game files read, OUT created and
// one archive written per system.
void RunExportCommand(std::span<char*> args, const ExportPlayers& players) {
  const cli::CommandLine line = cli::ParseCommandLine(args, {"GAME_DIR", true, kOptions});
  if (line.help) {
    std::fputs(kUsage, stdout);
    return;
  }
  std::vector<const ExportSystem*> systems;
  for (const ExportSystem& system : kSystems) {
    if (line.Has(system.Option)) systems.push_back(&system);
  }
  // A missing system is a usage error, while an unavailable one (below) is a plain failure.
  if (systems.empty()) throw cli::UsageError("name a system to export for: --linux, --windows or --web");
  for (const ExportSystem* system : systems) {
    if (system->Pack == nullptr) {
      throw Failure(std::string(system->Option) + ": the web export is not available in this build of washi");
    }
  }

  const std::string gameDir = files::WithTrailingSeparator(*line.operand);
  if (!files::IsDirectory(gameDir)) {
    throw cli::UsageError("game folder '" + *line.operand + "' is not a folder that can be opened");
  }
  // A folder without its first block is refused, with NotAGameNote's explanation when it has one
  // and a generic note otherwise.
  if (!files::FileExists(files::SecondBlockCandidate(gameDir, 0))) {
    std::string note = files::NotAGameNote(gameDir);
    if (note.empty())
      note = "The folder " + gameDir + " holds no Block/DIV0/Block0.dat: it is not a game folder.";
    throw Failure(note);
  }

  ExportedGame game;
  game.Version = WASHI_VERSION;
  // The compiled game keeps no title of its own; its folder is named as the author named it.
  std::error_code code;
  // weakly_canonical resolves "." and "..", so an export of "." run inside a folder named Lantern
  // gets the title "Lantern". For an operand such as "games/Lantern/", the trailing separator
  // leaves an empty last component, which the next line replaces with its parent.
  fs::path folder = fs::weakly_canonical(fs::absolute(fs::path(*line.operand)), code);
  if (folder.filename().empty()) folder = folder.parent_path();
  // --title, when given, replaces the folder name entirely.
  game.Title = line.Value("--title").value_or(folder.filename().string());
  if (const std::string problem = exporting::TitleProblem(game.Title); !problem.empty()) {
    throw cli::UsageError("'" + game.Title + "': " + problem);
  }
  game.Name = exporting::ArchiveName(game.Title);

  // lexically_normal removes "." and ".." parts from the written path before it is checked and
  // used.
  const fs::path out = fs::path(*line.Value("-o")).lexically_normal();
  CheckOutputFolder(out);

  // Every player is found before anything is written.
  std::vector<std::vector<uint8_t>> playerBytes;
  // playerBytes[i] belongs to systems[i]. Only --linux and --windows get this far, so every other
  // option takes the Windows player.
  for (const ExportSystem* system : systems) {
    const std::string& player = system->Option == "--linux" ? players.Linux : players.Windows;
    if (!files::FileExists(player)) {
      throw Failure(std::string(system->Option) + ": the player for it, " + player +
                    ", is missing: it comes with an installed washi when its Windows player was built "
                    "with it (see the README)");
    }
    playerBytes.push_back(ReadFile(player));
  }

  // The game is read only after every player has been found, and before OUT is created.
  game.GameFiles = GameFiles(fs::path(gameDir));
  fs::create_directories(out, code);
  if (code) throw Failure("cannot make " + out.string() + ": " + code.message());
  // One time in seconds for every entry of every archive of this run.
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  for (size_t i = 0; i < systems.size(); ++i) {
    const fs::path path = out / (game.Name + std::string(systems[i]->Suffix));
    try {
      // Each system's player bytes are moved into its packer, since they are used only once.
      WriteArchive(path, systems[i]->Archive(systems[i]->Pack(game, std::move(playerBytes[i])), now));
    } catch (const std::runtime_error& error) {
      // A CommandError, from WriteArchive, passes on unchanged. Other runtime errors, such as a
      // path too long for tar or an entry too large for a zip, get the archive's path prefixed.
      if (dynamic_cast<const CommandError*>(&error) != nullptr) throw;
      throw Failure(path.string() + ": " + error.what());
    }
    // Printed per archive, so when a later system fails, the archives already written stay and
    // have been named.
    std::printf("washi export: %s\n", path.string().c_str());
  }
}

}  // namespace washi
