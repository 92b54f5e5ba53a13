#include "files/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "files/file_access.h"
#include "files/file_error.h"
#include "format/save_file_image.h"

namespace washi::files {

namespace {

// Writes all of `bytes`, going on after short writes and interruptions.
bool WriteAll(int fd, const uint8_t* bytes, size_t length) {
  while (length > 0) {
    const ssize_t wrote = ::write(fd, bytes, length);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return false;
    }
    bytes += wrote;
    length -= static_cast<size_t>(wrote);
  }
  return true;
}

// Makes the rename itself durable; a failure here loses nothing already
// written, so it is not reported.
void SyncDirectory(const std::string& tempDir) {
  const int fd = ::open(tempDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string SaveFilePath(const std::string& tempDir) {
  return tempDir + SaveFileName;
}

bool ReadSaveFile(const std::string& tempDir, uint8_t (&memoData)[MemoStoreSize], std::string& warning) {
  const std::string path = SaveFilePath(tempDir);
  warning.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    if (errno == ELOOP) {
      warning = "save file " + path +
                " is a symbolic link, which is not followed: starting with an empty memo store";
      return false;
    }
    throw FileError(FileAction::Read, path, LastErrorText());
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    warning = "save file " + path + " is not a regular file: starting with an empty memo store";
    return false;
  }
  // Only the first SaveFileSize bytes can matter; a longer file is not read further.
  std::vector<uint8_t> bytes(SaveFileSize);
  size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const std::string reason = LastErrorText();
      ::close(fd);
      throw FileError(FileAction::Read, path, reason);
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  ::close(fd);
  bytes.resize(have);
  if (!ExtractMemoData(bytes, memoData)) {
    warning = "save file " + path + " holds " + std::to_string(have) +
              " bytes, too few for the memo store (" + std::to_string(SaveFileMinimumSize) +
              " at least): starting with an empty memo store";
    return false;
  }
  return true;
}

void WriteSaveFile(const std::string& tempDir, const uint8_t (&memoData)[MemoStoreSize]) {
  const std::string path = SaveFilePath(tempDir);
  const SaveFileImage image = BuildSaveFileImage(memoData);

  // mkostemp creates the file with O_EXCL and mode 0600 under a name no one
  // can guess, so nothing another user prepared can stand in its place.
  std::string temporary = tempDir + "." + SaveFileName + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw FileError(FileAction::Write, path, "cannot create a file beside it: " + LastErrorText());

  auto abandon = [&](const std::string& reason) {
    ::unlink(temporary.c_str());
    return FileError(FileAction::Write, path, reason);
  };
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || !WriteAll(fd, image.data(), image.size()) || ::fsync(fd) != 0) {
    const std::string reason = LastErrorText();
    ::close(fd);
    throw abandon(reason);
  }
  if (::close(fd) != 0) throw abandon(LastErrorText());
  // rename replaces whatever entry has the name, a symbolic link included,
  // and never writes through it.
  if (::rename(temporary.c_str(), path.c_str()) != 0) throw abandon(LastErrorText());
  SyncDirectory(tempDir);
}

}  // namespace washi::files
