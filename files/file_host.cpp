#include "files/file_host.h"

#include "files/file_access.h"
#include "files/save_file.h"

namespace washi {

FileHost::FileHost(const std::string& exeDir, const std::string& tempDir)
    : exeDir_(files::WithTrailingSeparator(exeDir)), tempDir_(files::WithTrailingSeparator(tempDir)) {}

bool FileHost::FileExists(const std::string& path) {
  return files::FileExists(path);
}

std::vector<uint8_t> FileHost::ReadWholeFile(const std::string& path) {
  return files::ReadWholeFile(path);
}

bool FileHost::ReadSaveFile(uint8_t (&data)[MemoStoreSize]) {
  std::string warning;
  const bool read = files::ReadSaveFile(tempDir_, data, warning);
  if (!warning.empty()) ReportDiagnostic(warning);
  return read;
}

void FileHost::WriteSaveFile(const uint8_t (&data)[MemoStoreSize]) {
  files::WriteSaveFile(tempDir_, data);
}

}  // namespace washi
