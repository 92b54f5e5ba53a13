/*
 * Reads a file washi keeps on POSIX through the system layer, which tells missing names, links and
 * non-regular files before any byte is read.
 */
#include "files/replace_file.h"

#include "files/file_error.h"
#include "files/save_file_system.h"

namespace washi::files {

KeptFile ReadKeptFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
  // Cleared first, so a Missing, Link or NotRegular result leaves it empty.
  bytes.clear();
  system::FileHandle file = system::NoFile;
  std::string reason;
  switch (system::OpenToRead(path, file, reason)) {
    case system::OpenedFile::Opened:
      break;
    case system::OpenedFile::Missing:
      return KeptFile::Missing;
    case system::OpenedFile::Link:
      return KeptFile::Link;
    case system::OpenedFile::NotRegular:
      return KeptFile::NotRegular;
    case system::OpenedFile::Failed:
      throw FileError(FileAction::Read, path, reason);
  }
  // Only the first `limit` bytes can matter; a longer file is not read further.
  bytes.resize(limit);
  size_t have = 0;
  while (have < bytes.size()) {
    const std::ptrdiff_t got = system::ReadSome(file, bytes.data() + have, bytes.size() - have, reason);
    if (got < 0) {
      // The handle is closed before the throw, as nothing else would close it.
      system::CloseFile(file);
      throw FileError(FileAction::Read, path, reason);
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  system::CloseFile(file);
  // Trimmed to what came: a limit of 100 on a 30-byte file ends with 30 bytes.
  bytes.resize(have);
  return KeptFile::Read;
}

}  // namespace washi::files
