/*
 * Reads and writes the save file in TempDir. Reading sorts what stands at the path into its
 * KeptFile cases and passes only a read file's bytes to TakeMemoData; writing builds the whole
 * image and hands it to ReplaceFileAtomically.
 */
#include "files/save_file.h"

#include <vector>

#include "files/replace_file.h"
#include "files/save_file_reading.h"
#include "format/save_file_image.h"

namespace washi::files {

bool ReadSaveFile(const std::string& tempDir, uint8_t (&memoData)[MemoStoreSize], std::string& warning) {
  const std::string path = SaveFilePath(tempDir);
  // Cleared first, so a missing file returns false with no stale warning left from an earlier
  // call.
  warning.clear();
  std::vector<uint8_t> bytes;
  switch (ReadKeptFile(path, SaveFileSize, bytes)) {
    case KeptFile::Missing:
      return false;
    case KeptFile::Link:
      warning = SaveFileIsLinkWarning(path);
      return false;
    case KeptFile::NotRegular:
      warning = SaveFileNotRegularWarning(path);
      return false;
    case KeptFile::Read:
      break;
  }
  return TakeMemoData(path, bytes, memoData, warning);
}

void WriteSaveFile(const std::string& tempDir, const uint8_t (&memoData)[MemoStoreSize]) {
  const SaveFileImage image = BuildSaveFileImage(memoData);
  ReplaceFileAtomically(tempDir, SaveFileName, image);
}

}  // namespace washi::files
