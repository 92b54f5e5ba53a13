#include "files/file_host.h"

#include "engine/engine_error.h"
#include "files/block_files.h"
#include "files/file_access.h"
#include "files/file_error.h"
#include "files/save_file.h"

namespace washi {

namespace {

// The engine's texts for a file it could not use: the file-open text for
// reads (block and save files alike), the write text for saves, each with
// the reason after it.
EngineError ForEngine(const FileError& error) {
  const std::string text =
      error.Action() == FileAction::Read ? FileOpenErrorText(error.Path()) : FileWriteErrorText(error.Path());
  return EngineError(text + " (" + error.Reason() + ")");
}

}  // namespace

FileHost::FileHost(const std::string& exeDir, const std::string& tempDir)
    : exeDir_(files::WithTrailingSeparator(exeDir)), tempDir_(files::WithTrailingSeparator(tempDir)) {}

size_t FileHost::ReadBlock(uint16_t number, std::span<uint8_t> destination) {
  try {
    return files::ReadBlockFile(exeDir_, number, destination);
  } catch (const FileError& error) {
    throw ForEngine(error);
  }
}

bool FileHost::ReadSaveFile(uint8_t (&data)[MemoStoreSize]) {
  std::string warning;
  bool read = false;
  try {
    read = files::ReadSaveFile(tempDir_, data, warning);
  } catch (const FileError& error) {
    throw ForEngine(error);
  }
  if (!warning.empty()) ReportDiagnostic(warning);
  return read;
}

void FileHost::WriteSaveFile(const uint8_t (&data)[MemoStoreSize]) {
  try {
    files::WriteSaveFile(tempDir_, data);
  } catch (const FileError& error) {
    throw ForEngine(error);
  }
}

}  // namespace washi
