/*
 * Reads a scene folder into a SceneFolder: block sources decoded to text, the set of track
 * numbers, each usable track's path, and notes about sources read from another encoding. Read
 * lists the folder and sorts the names so that every run sees them in the same order. Each name
 * matching block<N>.txt or track<N>.<extension> goes to ReadBlock or ReadTrack; other files are
 * left alone here. Every problem becomes a diagnostic about the file as a whole, with no line or
 * column, and reading goes on, so one build reports the whole folder.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <set>

#include "files/file_access.h"
#include "files/file_error.h"
#include "tools/compiler/scene_files.h"
#include "tools/compiler/source_encoding.h"
#include "tools/compiler/track_files.h"

namespace washi::scene {

namespace {

namespace fs = std::filesystem;

// 4 << 20 is 4,194,304 bytes, the "over 4 MB" of ReadBlock's message.
constexpr std::uintmax_t kLargestSource = 4 << 20;
// Tracks are read whole into memory: anything near this size is not a track.
constexpr std::uintmax_t kLargestTrack = 1u << 30;

constexpr std::array<const char*, 6> kTrackExtensions = {".wav", ".flac", ".ogg", ".oga", ".opus", ".mp3"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Matches "<prefix><number><suffix>" (case-insensitive); returns the number,
// -1 when the name does not have that form, -2 when the number is written
// badly (leading zeros) and -3 when it is above 255.
int NumberedName(const std::string& name, const std::string& prefix, const std::string& suffix) {
  // Only the name is lower-cased, so the prefix and suffix must be given in lower case; Block1.TXT
  // then matches "block" and ".txt".
  const std::string lower = Lower(name);
  // The name must be longer than prefix plus suffix, so "block.txt", with no digits, is not a
  // numbered name.
  if (lower.size() <= prefix.size() + suffix.size() || !lower.starts_with(prefix) ||
      !lower.ends_with(suffix)) {
    return -1;
  }
  const std::string digits = lower.substr(prefix.size(), lower.size() - prefix.size() - suffix.size());
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  }
  // A lone "0" is allowed; "01" gives -2.
  if (digits.size() > 1 && digits[0] == '0') return -2;
  // The length is tested first, so stoi never sees more than three digits: "256" and "1000" both
  // give -3.
  if (digits.size() > 3 || std::stoi(digits) > 255) return -3;
  return std::stoi(digits);
}

// The track number of a file named track<N>.<sound extension>, or as above.
int TrackName(const std::string& name) {
  // Only -1 means "not this form", so the first extension that matches wins, even with a -2 or -3
  // result.
  for (const char* extension : kTrackExtensions) {
    if (const int number = NumberedName(name, "track", extension); number != -1) return number;
  }
  return -1;
}

// A path as a shell reads it, for commands the author may copy.
std::string ShellQuoted(const std::string& path) {
  // Plain paths come back unquoted. Others are wrapped in single quotes, each ' becoming '\'':
  // it's → 'it'\''s'. An empty path becomes ''.
  const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-';
  });
  if (plain) return path;
  std::string quoted = "'";
  for (char c : path) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

class FolderReader {
 public:
  FolderReader(const std::string& folder, std::vector<Diagnostic>& errors)
      : folder_(folder), errors_(errors) {}

  SceneFolder Read() {
    std::error_code code;
    // The error_code overloads turn a missing or unlistable folder into a diagnostic rather than
    // an exception.
    if (!fs::is_directory(folder_, code)) {
      Fail(folder_, "no such scene folder");
      return scene_;
    }
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, code))
      entries.push_back(entry.path());
    if (code) {
      Fail(folder_, "cannot list the folder: " + code.message());
      return scene_;
    }
    // Sorted because directory order is not fixed: of two files for one number, the same one is
    // kept and the other reported on every run.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& path : entries) {
      const std::string name = path.filename().string();
      const std::string shown = (fs::path(folder_) / name).string();
      if (const int block = NumberedName(name, "block", ".txt"); block != -1) {
        ReadBlock(path, shown, block);
      } else if (const int track = TrackName(name); track != -1) {
        ReadTrack(path, shown, track);
      }
    }
    // The compiler gets the sources in block-number order, whatever order the names sorted in.
    std::sort(scene_.Source.Blocks.begin(), scene_.Source.Blocks.end(),
              [](const BlockSource& a, const BlockSource& b) { return a.Number < b.Number; });
    // blocks_ also holds blocks whose sources could not be read, so an unreadable block0.txt is
    // not also reported as missing.
    if (!blocks_.count(0)) Fail(folder_, "no block0.txt; a scene starts with block 0");
    return std::move(scene_);
  }

 private:
  void Fail(const std::string& file, const std::string& message) {
    errors_.push_back({file, {0, 0}, message});
  }

  void ReadBlock(const fs::path& path, const std::string& shown, int block) {
    std::error_code code;
    if (block == -2) {
      Fail(shown, "write block numbers without leading zeros (block1.txt, not block01.txt)");
      return;
    }
    if (block == -3) {
      Fail(shown, "block numbers run from 0 to 255");
      return;
    }
    // Duplicates are found by number, so block1.txt and BLOCK1.TXT clash.
    if (!blocks_.insert(block).second) {
      Fail(shown, "a second source for block " + std::to_string(block));
      return;
    }
    // From here on the block exists: [block N] may name it whatever else is wrong.
    if (fs::file_size(path, code) > kLargestSource) {
      Fail(shown, "too large for a block source (over 4 MB)");
      scene_.Source.UnreadBlocks.insert(block);
      return;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadFileBytes(path.string(), bytes, error)) {
      Fail(shown, error);
      scene_.Source.UnreadBlocks.insert(block);
      return;
    }
    DecodedSource decoded =
        DecodeSourceText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (decoded.Encoding == SourceEncoding::Unknown) {
      const std::string converted = shown + ".utf8";
      // The message names the likely encoding and a ready iconv command that writes a .utf8 copy
      // and moves it over the source.
      Fail(shown, "is not UTF-8, UTF-16 or Shift-JIS (CP932) text; it looks like " + decoded.Likely +
                      ". Convert it to UTF-8 with: iconv -f " + decoded.Likely + " -t UTF-8 -o " +
                      ShellQuoted(converted) + " " + ShellQuoted(shown) + " && mv " + ShellQuoted(converted) +
                      " " + ShellQuoted(shown));
      scene_.Source.UnreadBlocks.insert(block);
      return;
    }
    if (!decoded.Problem.empty()) {
      Fail(shown, decoded.Problem);
      scene_.Source.UnreadBlocks.insert(block);
      return;
    }
    // A note only for a source that was not UTF-8; a UTF-8 byte-order mark needs none.
    if (decoded.Encoding != SourceEncoding::Utf8 &&
        decoded.Encoding != SourceEncoding::Utf8WithByteOrderMark) {
      scene_.Notes.push_back(shown + ": read as " + EncodingName(decoded.Encoding));
    }
    scene_.Source.Blocks.push_back({block, shown, std::move(decoded.Text)});
  }

  void ReadTrack(const fs::path& path, const std::string& shown, int track) {
    std::error_code code;
    if (track == -2) {
      Fail(shown, "write track numbers without leading zeros (track3.wav, not track03.wav)");
      return;
    }
    if (track == -3) {
      Fail(shown, "track numbers run from 0 to 255");
      return;
    }
    if (!tracks_.insert(track).second) {
      Fail(shown, "a second file for track " + std::to_string(track));
      return;
    }
    // From here on the track exists: [play N] may name it whatever else is wrong.
    scene_.Source.Tracks.insert(track);
    if (fs::file_size(path, code) > kLargestTrack) {
      Fail(shown, "is over 1 GB, too large for a track");
      return;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    TrackInfo info;
    // Decoded whole here, not only when the game is written, so that a
    // track cut short is reported with the scene's other mistakes.
    if (!ReadFileBytes(path.string(), bytes, error) || !CheckTrack(bytes, info, error)) {
      Fail(shown, error);
      return;
    }
    scene_.TrackFiles[track] = path.string();
  }

  const std::string& folder_;
  std::vector<Diagnostic>& errors_;
  SceneFolder scene_;
  std::set<int> blocks_;
  std::set<int> tracks_;
};

}  // namespace

// Turns the file layer's FileError into the "cannot be read (reason)" sentence that callers report
// as it stands.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  try {
    bytes = files::ReadWholeFile(path);
    return true;
  } catch (const FileError& failure) {
    error = "cannot be read (" + failure.Reason() + ")";
    return false;
  }
}

SceneFolder ReadSceneFolder(const std::string& folder, std::vector<Diagnostic>& errors) {
  return FolderReader(folder, errors).Read();
}

}  // namespace washi::scene
