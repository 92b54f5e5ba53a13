#include "files/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "files/file_access.h"
#include "files/file_error.h"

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
void SyncDirectory(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// mkostemp's six letters and digits after the file's name and a dot.
constexpr size_t TemporarySuffixLength = 6;

std::string TemporaryPattern(const std::string& folder, const std::string& name) {
  return folder + "." + name + "." + std::string(TemporarySuffixLength, 'X');
}

bool IsTemporaryName(std::string_view entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  if (entry.size() != prefix.size() + TemporarySuffixLength || !entry.starts_with(prefix)) return false;
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Creates the new file beside the kept file under a name no one can guess,
// with O_EXCL and mode 0600, so nothing another user prepared can stand in
// its place. A write holds a lock on its file until the file has its final
// name, so that another player's write does not take it for a killed write's
// leftover; a file such a write got to first is gone or going, and another is
// made. Returns -1 with errno set when no file can be made.
int CreateTemporary(const std::string& folder, const std::string& name, std::string& temporary) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temporary = TemporaryPattern(folder, name);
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

// A write killed before its rename leaves its new file behind; the next write
// removes such leftovers. Only what a write can have left is touched: a
// regular file of this user with a name of the pattern above, reached
// without following a link, that no living write holds locked. Whatever goes
// wrong here, the write goes on.
void RemoveLeftoverTemporaries(const std::string& folder, const std::string& name) {
  const int directory = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  DIR* listing = ::fdopendir(directory);
  if (listing == nullptr) {
    ::close(directory);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTemporaryName(entry->d_name, name)) continue;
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

void ReplaceFileWhole(const std::string& folder, const std::string& name, std::span<const uint8_t> bytes) {
  const std::string path = folder + name;
  RemoveLeftoverTemporaries(folder, name);
  std::string temporary;
  const int fd = CreateTemporary(folder, name, temporary);
  if (fd < 0) throw FileError(FileAction::Write, path, "cannot create a file beside it: " + LastErrorText());

  auto abandon = [&](const std::string& reason) {
    ::unlink(temporary.c_str());
    return FileError(FileAction::Write, path, reason);
  };
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || !WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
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
  SyncDirectory(folder);
}

KeptFile ReadKeptFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return KeptFile::Missing;
    if (errno == ELOOP) return KeptFile::Link;
    throw FileError(FileAction::Read, path, LastErrorText());
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return KeptFile::NotRegular;
  }
  // Only the first `limit` bytes can matter; a longer file is not read further.
  bytes.resize(limit);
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
  return KeptFile::Read;
}

}  // namespace washi::files
