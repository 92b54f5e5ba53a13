/*
 * POSIX side of file_access.h: stat tests, a ReadableFile that owns a descriptor from open to
 * destruction and reads until full or at end, and errno texts for the FileErrors thrown.
 */
#include "files/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/file_error.h"

namespace washi::files {

std::string ErrorText(int code) {
  if (code == 0) return "the system gave no reason";
  return std::strerror(code);
}

std::string LastErrorText() {
  return ErrorText(errno);
}

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::FILE* OpenCFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

ReadableFile::ReadableFile(const std::string& path) : path_(path) {
  // Without O_NONBLOCK a pipe at the name would hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileError(FileAction::Read, path, LastErrorText());
  // fd_ is set before the type check, but a non-regular file's descriptor is closed here, since a
  // throwing constructor runs no destructor.
  fd_ = fd;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    // status starts zeroed, so a failed fstat reads as no folder and gets the second text.
    const bool directory = S_ISDIR(status.st_mode);
    ::close(fd);
    throw FileError(FileAction::Read, path, directory ? "is a directory" : "is not a regular file");
  }
  size_ = static_cast<uint64_t>(status.st_size);
}

ReadableFile::~ReadableFile() {
  ::close(static_cast<int>(fd_));
}

size_t ReadableFile::Read(std::span<uint8_t> destination) {
  size_t have = 0;
  while (have < destination.size()) {
    const ssize_t got = ::read(static_cast<int>(fd_), destination.data() + have, destination.size() - have);
    // A signal that breaks off the read is retried rather than reported.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileError(FileAction::Read, path_, LastErrorText());
    // Only zero bytes ends the read, not a short count: asking 10 bytes of a 4-byte file gives 4,
    // then 0, and returns 4.
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  return have;
}

std::string WithTrailingSeparator(const std::string& directory) {
  if (!directory.empty() && directory.back() == '/') return directory;
  return directory + '/';
}

std::string SystemTempDir() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  // An empty $TMPDIR counts as unset, so it never yields the bare "/" that WithTrailingSeparator
  // would make of it.
  if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') return WithTrailingSeparator(fromEnvironment);
  return "/tmp/";
}

}  // namespace washi::files
