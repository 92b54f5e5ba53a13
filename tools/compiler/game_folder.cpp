/*
 * Builds a game folder next to the target and then swaps it in, so a failed build leaves any
 * existing game untouched. WriteGameFolder first checks the path. If the folder exists,
 * IsReplaceable must accept it. The function then creates a hidden staging folder beside the
 * target and gives it the usual permissions. FillFolder writes the block files and the converted
 * CD tracks into it. Finally the staging folder takes the target's name, and every failure after
 * staging began removes the staging folder.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/compiler/scene_files.h"
#include "tools/compiler/track_files.h"

namespace washi::scene {

namespace {

namespace fs = std::filesystem;

// Only a folder that is empty or holds nothing but a game may be replaced.
bool IsReplaceable(const fs::path& folder, std::string& error) {
  std::error_code code;
  // symlink_status does not follow a link, so a link to a folder is refused rather than judged by
  // its target.
  const fs::file_status status = fs::symlink_status(folder, code);
  if (fs::is_symlink(status)) {
    error = folder.string() + " is a symbolic link; name the game folder itself";
    return false;
  }
  if (!fs::is_directory(status)) {
    error = folder.string() + " exists and is not a folder";
    return false;
  }
  // An empty folder passes. Any entry that is not a folder named Block or CD refuses the
  // replacement. If listing fails, the loop yields nothing and the check below reports the error.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
    const std::string name = entry.path().filename().string();
    if ((name != "Block" && name != "CD") || !entry.is_directory()) {
      error = folder.string() + " holds " + name +
              ", which a built game does not; it is not replaced (choose another -o folder or remove it)";
      return false;
    }
  }
  if (code) {
    error = folder.string() + ": cannot list the folder: " + code.message();
    return false;
  }
  return true;
}

// The stream is checked only after close, so a failed write or a failed final flush both show up
// here.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool FillFolder(const fs::path& folder, const std::map<int, std::vector<uint8_t>>& blocks,
                const std::map<int, std::string>& tracks, std::string& error) {
  std::error_code code;
  for (const auto& [number, bytes] : blocks) {
    // Sixteen block numbers share one division folder: block 37 gives 37 >> 4 = 2, so it is
    // written to Block/DIV2/Block37.dat.
    const fs::path division = folder / "Block" / ("DIV" + std::to_string(number >> 4));
    fs::create_directories(division, code);
    if (code) {
      error = "cannot make " + division.string() + ": " + code.message();
      return false;
    }
    if (!WriteFile(division / ("Block" + std::to_string(number) + ".dat"), bytes, error)) return false;
  }
  // The CD folder is made only when there is at least one track.
  if (!tracks.empty()) {
    fs::create_directories(folder / "CD", code);
    if (code) {
      error = "cannot make " + (folder / "CD").string() + ": " + code.message();
      return false;
    }
    for (const auto& [number, source] : tracks) {
      std::vector<uint8_t> bytes;
      std::vector<uint8_t> wave;
      std::string why;
      if (!ReadFileBytes(source, bytes, why) || !ConvertTrack(bytes, wave, why)) {
        error = source + ": " + why;
        return false;
      }
      // The source bytes are not needed once converted, so their memory is handed back before the
      // wave is written.
      bytes.clear();
      bytes.shrink_to_fit();
      if (!WriteFile(folder / "CD" / ("Track" + std::to_string(number) + ".wav"), wave, error)) return false;
    }
  }
  return true;
}

}  // namespace

bool WriteGameFolder(const std::string& gameFolder, const std::map<int, std::vector<uint8_t>>& blocks,
                     const std::map<int, std::string>& tracks, std::string& error) {
  fs::path game = fs::path(gameFolder).lexically_normal();
  // For example, "game/" normalises to a path with an empty filename, and its parent "game" is the
  // folder meant.
  if (game.filename().empty()) game = game.parent_path();  // "game/" names the folder game
  if (game.empty() || game.filename() == "." || game.filename() == "..") {
    error = gameFolder + " does not name a folder the game can be written to";
    return false;
  }
  fs::path parent = game.parent_path();
  // A bare name such as "game" has no parent part and so lives in the current directory.
  if (parent.empty()) parent = ".";
  std::error_code code;
  // A dangling link still counts as existing, so IsReplaceable sees it and refuses it.
  const bool exists = fs::exists(fs::symlink_status(game, code));
  if (exists && !IsReplaceable(game, error)) return false;
  fs::create_directories(parent, code);
  if (code) {
    error = "cannot make " + parent.string() + ": " + code.message();
    return false;
  }
  // The staging folder sits in the same parent so the final rename stays within one file system.
  // mkdtemp replaces the trailing XXXXXX in the buffer in place.
  std::string pattern = (parent / ("." + game.filename().string() + ".washi-build-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a folder beside " + game.string() + ": " + std::strerror(errno);
    return false;
  }
  const fs::path staging = pattern;
  // mkdtemp makes the folder its owner's alone; the game is for its readers
  // too, so it gets what the user's umask gives any new folder.
  const mode_t mask = umask(0);
  umask(mask);
  // With a umask of 022 this gives 0755.
  if (chmod(staging.c_str(), 0777 & ~mask) != 0) {
    error = "cannot set the permissions of " + staging.string() + ": " + std::strerror(errno);
    fs::remove_all(staging, code);
    return false;
  }
  if (!FillFolder(staging, blocks, tracks, error)) {
    fs::remove_all(staging, code);
    return false;
  }
  // Swap the new game in: atomically where the file system can exchange two
  // names, else by moving the old one aside first.
  if (!exists) {
    if (std::rename(staging.c_str(), game.c_str()) != 0) {
      error = "cannot move the new game to " + game.string() + ": " + std::strerror(errno);
      fs::remove_all(staging, code);
      return false;
    }
    return true;
  }
  // The exchange swaps both names in one step. Afterwards staging names the old game.
  if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, game.c_str(), RENAME_EXCHANGE) == 0) {
    fs::remove_all(staging, code);  // now the old game
    return true;
  }
  // When the exchange fails, the old game is moved aside and the new one is renamed in.
  const fs::path old = staging.string() + ".old";
  if (std::rename(game.c_str(), old.c_str()) != 0) {
    error = "cannot move the old game aside: " + std::string(std::strerror(errno));
    fs::remove_all(staging, code);
    return false;
  }
  if (std::rename(staging.c_str(), game.c_str()) != 0) {
    error = "cannot move the new game to " + game.string() + ": " + std::strerror(errno);
    // Tries to give the old game its name back before reporting the failure.
    std::rename(old.c_str(), game.c_str());
    fs::remove_all(staging, code);
    return false;
  }
  // Removal errors are ignored here; the new game is already in place.
  fs::remove_all(old, code);
  return true;
}

}  // namespace washi::scene
