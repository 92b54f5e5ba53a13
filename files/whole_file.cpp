// Reading and writing a whole file, on whichever system's calls.

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "files/file_access.h"
#include "files/file_error.h"
#include "files/utf8_path.h"

namespace washi::files {

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  ReadableFile file(path);
  std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
  bytes.resize(file.Read(bytes));
  // The file may have grown since it was measured.
  uint8_t chunk[65536];
  for (;;) {
    const size_t got = file.Read(chunk);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk) break;
  }
  return bytes;
}

void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, WriteMode mode) {
  // "x" makes the file or fails: never a file that stands there already.
  std::FILE* file = OpenCFile(path, mode == WriteMode::CreateNew ? "wbx" : "wb");
  if (file == nullptr) throw FileError(FileAction::Write, path, LastErrorText());
  errno = 0;
  const size_t wrote = std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Each step's reason is taken before the next call can change errno.
  std::string reason;
  if (wrote != bytes.size()) {
    reason = errno != 0 ? LastErrorText()
                        : "only " + std::to_string(wrote) + " of " + std::to_string(bytes.size()) +
                              " bytes could be written";
  }
  errno = 0;
  if (std::fclose(file) != 0 && reason.empty()) reason = LastErrorText();
  if (reason.empty()) return;
  // Only a plain file is ours to remove: a device or a pipe at the name is not.
  std::error_code ignored;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(Utf8Path(path), ignored)))
    std::filesystem::remove(Utf8Path(path), ignored);
  throw FileError(FileAction::Write, path, reason);
}

}  // namespace washi::files
