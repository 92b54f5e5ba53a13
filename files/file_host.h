#pragma once

// The file half of the engine's host on the real file system: the two
// directories, block reads and the save file. The player and the headless
// runner derive from it and add tracks, messages and diagnostics.

#include <string>

#include "engine/host.h"

namespace washi {

class FileHost : public Host {
 public:
  // Both directories are given with or without their trailing '/'.
  FileHost(const std::string& exeDir, const std::string& tempDir);

  const std::string& ExeDir() const override { return exeDir_; }
  const std::string& TempDir() const override { return tempDir_; }
  size_t ReadBlock(uint16_t number, std::span<uint8_t> destination) override;
  // A save file that cannot be used is reported through ReportDiagnostic
  // and counts as missing; it is not touched until the next save.
  bool ReadSaveFile(uint8_t (&data)[MemoStoreSize]) override;
  void WriteSaveFile(const uint8_t (&data)[MemoStoreSize]) override;

 private:
  std::string exeDir_;
  std::string tempDir_;
};

}  // namespace washi
