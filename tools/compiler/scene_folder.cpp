#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "format/byte_order.h"
#include "tools/compiler/scene_files.h"

namespace washi::scene {

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kLargestSource = 4 << 20;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Matches "<prefix><number><suffix>" (case-insensitive); returns the number,
// -1 when the name does not have that form, -2 when the number is written
// badly (leading zeros) and -3 when it is above 255.
int NumberedName(const std::string& name, const std::string& prefix, const std::string& suffix) {
  const std::string lower = Lower(name);
  if (lower.size() <= prefix.size() + suffix.size() || !lower.starts_with(prefix) ||
      !lower.ends_with(suffix)) {
    return -1;
  }
  const std::string digits = lower.substr(prefix.size(), lower.size() - prefix.size() - suffix.size());
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  }
  if (digits.size() > 1 && digits[0] == '0') return -2;
  if (digits.size() > 3 || std::stoi(digits) > 255) return -3;
  return std::stoi(digits);
}

}  // namespace

bool IsWaveFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  char header[12] = {};
  if (!in.read(header, sizeof header) || std::string(header, 4) != "RIFF" ||
      std::string(header + 8, 4) != "WAVE") {
    error = "is not a RIFF WAVE file";
    return false;
  }
  bool format = false;
  bool data = false;
  char chunk[8];
  // Walk the chunks; a damaged size simply ends the walk.
  for (int count = 0; count < 1000 && in.read(chunk, sizeof chunk); ++count) {
    const std::string id(chunk, 4);
    const uint32_t size = ReadLe32(reinterpret_cast<const uint8_t*>(chunk + 4));
    if (id == "fmt ") format = true;
    if (id == "data") {
      data = size > 0;
      break;
    }
    in.seekg(size + (size & 1), std::ios::cur);
  }
  if (!format || !data) {
    error = format ? "has no sound in it (no data chunk)" : "has no format chunk";
    return false;
  }
  return true;
}

SceneFolder ReadSceneFolder(const std::string& folder, std::vector<std::string>& errors) {
  SceneFolder scene;
  std::error_code code;
  if (!fs::is_directory(folder, code)) {
    errors.push_back(folder + ": no such scene folder");
    return scene;
  }
  std::set<int> blocks;
  std::vector<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, code))
    entries.push_back(entry.path());
  if (code) {
    errors.push_back(folder + ": cannot list the folder: " + code.message());
    return scene;
  }
  std::sort(entries.begin(), entries.end());
  for (const fs::path& path : entries) {
    const std::string name = path.filename().string();
    const std::string shown = (fs::path(folder) / name).string();
    if (const int block = NumberedName(name, "block", ".txt"); block != -1) {
      if (block == -2) {
        errors.push_back(shown + ": write block numbers without leading zeros (block1.txt, not block01.txt)");
      } else if (block == -3) {
        errors.push_back(shown + ": block numbers run from 0 to 255");
      } else if (!blocks.insert(block).second) {
        errors.push_back(shown + ": a second source for block " + std::to_string(block));
      } else if (fs::file_size(path, code) > kLargestSource) {
        errors.push_back(shown + ": too large for a block source (over 4 MB)");
      } else {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
          errors.push_back(shown + ": cannot be read");
        } else {
          scene.Source.Blocks.push_back({block, shown, text.str()});
        }
      }
    } else if (const int track = NumberedName(name, "track", ".wav"); track != -1) {
      std::string error;
      if (track == -2) {
        errors.push_back(shown + ": write track numbers without leading zeros (track3.wav, not track03.wav)");
      } else if (track == -3) {
        errors.push_back(shown + ": track numbers run from 0 to 255");
      } else if (scene.TrackFiles.count(track)) {
        errors.push_back(shown + ": a second file for track " + std::to_string(track));
      } else if (!IsWaveFile(path.string(), error)) {
        errors.push_back(shown + ": " + error);
      } else {
        scene.TrackFiles[track] = path.string();
        scene.Source.Tracks.insert(track);
      }
    }
  }
  std::sort(scene.Source.Blocks.begin(), scene.Source.Blocks.end(),
            [](const BlockSource& a, const BlockSource& b) { return a.Number < b.Number; });
  if (!blocks.count(0)) errors.push_back(folder + ": no block0.txt; a scene starts with block 0");
  return scene;
}

}  // namespace washi::scene
