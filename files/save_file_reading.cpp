/*
 * Builds the save file's path and the warnings given when its memo data cannot be used; each
 * warning names the path and ends with StartingEmpty.
 */
#include "files/save_file_reading.h"

#include "files/save_file.h"

namespace washi::files {

namespace {
constexpr const char* StartingEmpty = ": starting with an empty memo store";
}  // namespace

std::string SaveFilePath(const std::string& tempDir) {
  // tempDir must already end in its separator, since nothing is put between it and the name.
  return tempDir + SaveFileName;
}

std::string SaveFileIsLinkWarning(const std::string& path) {
  return "save file " + path + " is a symbolic link, which is not followed" + StartingEmpty;
}

std::string SaveFileNotRegularWarning(const std::string& path) {
  return "save file " + path + " is not a regular file" + StartingEmpty;
}

bool TakeMemoData(const std::string& path, const std::vector<uint8_t>& bytes,
                  uint8_t (&memoData)[MemoStoreSize], std::string& warning) {
  // memoData is filled by ExtractMemoData; on success the warning stays as the caller cleared it.
  if (ExtractMemoData(bytes, memoData)) return true;
  warning = "save file " + path + " holds " + std::to_string(bytes.size()) +
            " bytes, too few for the memo store (" + std::to_string(SaveFileMinimumSize) + " at least)" +
            StartingEmpty;
  return false;
}

}  // namespace washi::files
