#include "files/save_file.h"

#include <vector>

#include "files/atomic_replace.h"
#include "files/file_error.h"
#include "files/save_file_reading.h"
#include "files/save_file_system.h"
#include "format/save_file_image.h"

namespace washi::files {

bool ReadSaveFile(const std::string& tempDir, uint8_t (&memoData)[MemoStoreSize], std::string& warning) {
  const std::string path = SaveFilePath(tempDir);
  warning.clear();
  system::FileHandle file = system::NoFile;
  std::string reason;
  switch (system::OpenToRead(path, file, reason)) {
    case system::OpenedFile::Opened:
      break;
    case system::OpenedFile::Missing:
      return false;
    case system::OpenedFile::Link:
      warning = SaveFileIsLinkWarning(path);
      return false;
    case system::OpenedFile::NotRegular:
      warning = SaveFileNotRegularWarning(path);
      return false;
    case system::OpenedFile::Failed:
      throw FileError(FileAction::Read, path, reason);
  }
  // Only the first SaveFileSize bytes can matter; a longer file is not read further.
  std::vector<uint8_t> bytes(SaveFileSize);
  size_t have = 0;
  while (have < bytes.size()) {
    const std::ptrdiff_t got = system::ReadSome(file, bytes.data() + have, bytes.size() - have, reason);
    if (got < 0) {
      system::CloseFile(file);
      throw FileError(FileAction::Read, path, reason);
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  system::CloseFile(file);
  bytes.resize(have);
  return TakeMemoData(path, bytes, memoData, warning);
}

void WriteSaveFile(const std::string& tempDir, const uint8_t (&memoData)[MemoStoreSize]) {
  const SaveFileImage image = BuildSaveFileImage(memoData);
  ReplaceFileAtomically(tempDir, SaveFileName, image);
}

}  // namespace washi::files
