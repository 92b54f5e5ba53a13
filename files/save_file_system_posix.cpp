#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_access.h"
#include "files/save_file_system.h"

namespace washi::files::system {

namespace {

int Descriptor(FileHandle file) {
  return static_cast<int>(file);
}

bool Failed(std::string& reason) {
  reason = LastErrorText();
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

OpenedFile OpenToRead(const std::string& path, FileHandle& file, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return OpenedFile::Missing;
    if (errno == ELOOP) return OpenedFile::Link;
    reason = LastErrorText();
    return OpenedFile::Failed;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return OpenedFile::NotRegular;
  }
  file = fd;
  return OpenedFile::Opened;
}

std::ptrdiff_t ReadSome(FileHandle file, uint8_t* bytes, size_t length, std::string& reason) {
  for (;;) {
    const ssize_t got = ::read(Descriptor(file), bytes, length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) reason = LastErrorText();
    return got;
  }
}

void CloseFile(FileHandle file) {
  ::close(Descriptor(file));
}

// A replacement killed before its rename leaves its new file behind; the
// next one removes such leftovers. Only what a replacement can have left is
// touched: a regular file of this user with a name of the temporaries'
// pattern, reached without following a link, that no living replacement
// holds locked.
void RemoveLeftoverTemporaries(const std::string& dir, const std::string& prefix) {
  const int directory = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  DIR* listing = ::fdopendir(directory);
  if (listing == nullptr) {
    ::close(directory);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (!IsTemporaryName(entry->d_name, prefix)) continue;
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

// mkostemp makes the file with O_EXCL and mode 0600, so nothing another user
// prepared can stand in its place. The replacement holds a lock on it until
// it has its final name; a file that a cleanup got to first is gone or going,
// and another is made.
bool CreateTemporary(const std::string& dir, const std::string& prefix, FileHandle& file, std::string& temporary,
                     std::string& reason) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temporary = dir + prefix + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return Failed(reason);
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Where the file system has no locks, no cleanup can take the file either.
    struct stat status {};
    if ((!locked && errno != EWOULDBLOCK) || (locked && ::fstat(fd, &status) == 0 && status.st_nlink > 0)) {
      file = fd;
      return true;
    }
    ::close(fd);
  }
  errno = EBUSY;
  return Failed(reason);
}

bool RestrictToOwner(FileHandle file, std::string& reason) {
  return ::fchmod(Descriptor(file), S_IRUSR | S_IWUSR) == 0 || Failed(reason);
}

bool WriteAll(FileHandle file, const uint8_t* bytes, size_t length, std::string& reason) {
  while (length > 0) {
    const ssize_t wrote = ::write(Descriptor(file), bytes, length);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return Failed(reason);
    }
    bytes += wrote;
    length -= static_cast<size_t>(wrote);
  }
  return true;
}

bool SyncFile(FileHandle file, std::string& reason) {
  return ::fsync(Descriptor(file)) == 0 || Failed(reason);
}

bool MoveOver(const std::string& temporary, const std::string& path, std::string& reason) {
  return ::rename(temporary.c_str(), path.c_str()) == 0 || Failed(reason);
}

void DeleteTemporary(const std::string& temporary) {
  ::unlink(temporary.c_str());
}

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace washi::files::system
