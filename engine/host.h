#pragma once

// Everything the engine asks of the outside world. The player's shell, the
// headless runner and the tests each implement it; the engine holds no other
// link to files, sound or the screen.

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/scene_memory.h"

namespace washi {

class Host {
 public:
  virtual ~Host() = default;

  // Directories, each ending in a path separator.
  virtual const std::string& ExeDir() const = 0;
  virtual const std::string& TempDir() const = 0;

  virtual bool FileExists(const std::string& path) = 0;
  // Reads a whole file. Throws EngineError with the file-open text when the
  // file cannot be read.
  virtual std::vector<uint8_t> ReadWholeFile(const std::string& path) = 0;

  // Fills the memo store from the save file. False when there is no usable
  // file; `data` is then left as it was.
  virtual bool ReadSaveFile(uint8_t (&data)[MemoStoreSize]) = 0;
  // Replaces the save file with one built around `data`. Throws EngineError
  // when it cannot; the previous file is then still intact.
  virtual void WriteSaveFile(const uint8_t (&data)[MemoStoreSize]) = 0;

  virtual void PlayTrack(uint8_t track) = 0;  // play once; 0 only stops
  virtual void LoopTrack(uint8_t track) = 0;  // play repeatedly

  // A modal message (the invalid-opcode notice); returns once it is closed.
  virtual void ShowMessage(const std::string& text) = 0;
  // A note for the scene's author (damaged scene data, damaged save file);
  // never shown to the reader in a box.
  virtual void ReportDiagnostic(const std::string& text) = 0;
};

}  // namespace washi
