#include "files/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/engine_error.h"

namespace washi::files {

std::string LastErrorText() {
  return std::strerror(errno);
}

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  auto fail = [&path](const std::string& reason) {
    return EngineError(FileOpenErrorText(path) + " (" + reason + ")");
  };
  // Without O_NONBLOCK a pipe at the name would hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw fail(LastErrorText());
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    throw fail("not a regular file");
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(status.st_size));
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const std::string reason = LastErrorText();
      ::close(fd);
      throw fail(reason);
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  ::close(fd);
  return bytes;
}

std::string WithTrailingSeparator(const std::string& directory) {
  if (!directory.empty() && directory.back() == '/') return directory;
  return directory + '/';
}

std::string SystemTempDir() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') return WithTrailingSeparator(fromEnvironment);
  return "/tmp/";
}

}  // namespace washi::files
