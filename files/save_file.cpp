#include "files/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "files/file_access.h"
#include "files/file_error.h"
#include "files/save_file_reading.h"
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

// mkostemp's six letters and digits after the save file's name and a dot.
constexpr size_t TemporarySuffixLength = 6;

std::string TemporaryPattern(const std::string& tempDir) {
  return tempDir + "." + SaveFileName + "." + std::string(TemporarySuffixLength, 'X');
}

bool IsTemporaryName(std::string_view name) {
  const std::string prefix = std::string(".") + SaveFileName + ".";
  if (name.size() != prefix.size() + TemporarySuffixLength || !name.starts_with(prefix)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Creates the new file beside the save file under a name no one can guess,
// with O_EXCL and mode 0600, so nothing another user prepared can stand in
// its place. A save holds a lock on its file until the file has its final
// name, so that another player's save does not take it for a killed save's
// leftover; a file such a save got to first is gone or going, and another is
// made. Returns -1 with errno set when no file can be made.
int CreateTemporary(const std::string& tempDir, std::string& temporary) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temporary = TemporaryPattern(tempDir);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return fd;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Where the file system has no locks, no cleanup can take the file either.
    if (!locked && errno != EWOULDBLOCK) return fd;
    struct stat status {};
    if (locked && ::fstat(fd, &status) == 0 && status.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EBUSY;
  return -1;
}

// A save killed before its rename leaves its new file behind; the next save
// removes such leftovers. Only what a save can have left is touched: a
// regular file of this user with a name of the pattern above, reached
// without following a link, that no living save holds locked. Whatever goes
// wrong here, the save goes on.
void RemoveLeftoverTemporaries(const std::string& tempDir) {
  const int directory = ::open(tempDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  DIR* listing = ::fdopendir(directory);
  if (listing == nullptr) {
    ::close(directory);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat named {};
    if (::fstatat(directory, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid()) {
      continue;
    }
    const int fd =
        ::openat(directory, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    struct stat still {};
    // The name must still be the file that was looked at and opened.
    if (::fstat(fd, &opened) == 0 && SameFile(opened, named) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(directory, entry->d_name, &still, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(still, opened)) {
      ::unlinkat(directory, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(listing);
}

}  // namespace

bool ReadSaveFile(const std::string& tempDir, uint8_t (&memoData)[MemoStoreSize], std::string& warning) {
  const std::string path = SaveFilePath(tempDir);
  warning.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    if (errno == ELOOP) {
      warning = SaveFileIsLinkWarning(path);
      return false;
    }
    throw FileError(FileAction::Read, path, LastErrorText());
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    warning = SaveFileNotRegularWarning(path);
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
  return TakeMemoData(path, bytes, memoData, warning);
}

void WriteSaveFile(const std::string& tempDir, const uint8_t (&memoData)[MemoStoreSize]) {
  const std::string path = SaveFilePath(tempDir);
  const SaveFileImage image = BuildSaveFileImage(memoData);

  RemoveLeftoverTemporaries(tempDir);
  std::string temporary;
  const int fd = CreateTemporary(tempDir, temporary);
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
  // rename replaces whatever entry has the name, a symbolic link included,
  // and never writes through it.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = LastErrorText();
    ::close(fd);
    throw abandon(reason);
  }
  // Closed only now, which ends the lock; the data reached the disk with the
  // fsync above, so closing can lose nothing.
  ::close(fd);
  SyncDirectory(tempDir);
}

}  // namespace washi::files
