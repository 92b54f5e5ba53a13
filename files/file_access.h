#pragma once

// Whole-file reads and the existence test on the real file system.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace washi::files {

// True when a regular file (reached through links) stands at `path`.
bool FileExists(const std::string& path);

// True when a folder (reached through links) stands at `path`.
bool IsDirectory(const std::string& path);

// std::fopen for a UTF-8 name, which Windows' own fopen would read in the
// local code page. Null with errno set when it fails.
std::FILE* OpenCFile(const std::string& path, const char* mode);

// A regular file opened for reading, closed when this goes.
class ReadableFile {
 public:
  // Throws FileError when it cannot be opened or is not a regular file (a
  // directory, a pipe).
  explicit ReadableFile(const std::string& path);
  ~ReadableFile();
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  // The length the file had when it was opened.
  uint64_t Size() const { return size_; }
  // Fills `destination` with the bytes that follow those read so far and
  // returns how many came: fewer than it takes only at the end of the file.
  // Throws FileError when the read fails.
  size_t Read(std::span<uint8_t> destination);

 private:
  std::string path_;
  // A file descriptor, or on Windows a HANDLE.
  intptr_t fd_ = -1;
  uint64_t size_ = 0;
};

// The file's bytes. Throws FileError when it cannot be opened or read, or is
// not a regular file (a directory, a pipe).
std::vector<uint8_t> ReadWholeFile(const std::string& path);

enum class WriteMode {
  Replace,    // whatever stands at the path is overwritten
  CreateNew,  // made here or not at all: a file that stands there stays
};

// Writes `bytes` as the whole file at `path`. Throws FileError with the
// system's reason for the step that failed (open, write or close); a file
// it made and could not finish is removed, so no half-written file is left.
void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, WriteMode mode = WriteMode::Replace);

// The system's directory for temporary files, ending in a separator: $TMPDIR
// when it is set and not empty, else /tmp; on Windows, GetTempPathW's.
std::string SystemTempDir();

// `directory` with a '/' at its end (unchanged when it has one; on Windows
// also when it ends in '\\').
std::string WithTrailingSeparator(const std::string& directory);

// The text of the last error of the C library (errno). Read it straight
// after the call that failed: a later call may change errno, and an errno of
// 0 says no reason rather than "Success".
std::string LastErrorText();
// The text of error number `code`, as LastErrorText.
std::string ErrorText(int code);

}  // namespace washi::files
