#include "files/file_host.h"

#include "files/block_files.h"
#include "files/file_access.h"
#include "files/save_file.h"

namespace washi {

FileHost::FileHost(const std::string& exeDir, const std::string& tempDir)
    : exeDir_(files::WithTrailingSeparator(exeDir)), tempDir_(files::WithTrailingSeparator(tempDir)) {}

size_t FileHost::ReadBlock(uint16_t number, std::span<uint8_t> destination) {
  return files::ReadBlockFile(exeDir_, number, destination);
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
