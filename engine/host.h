#pragma once

// Everything the engine asks of the outside world. The player's shell, the
// headless runner and the tests each implement it; the engine holds no other
// link to files, sound or the screen.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "renderer/scene_memory.h"

namespace washi {

class Host {
 public:
  virtual ~Host() = default;

  // Directories, each ending in a path separator.
  virtual const std::string& ExeDir() const = 0;
  virtual const std::string& TempDir() const = 0;

  // Copies the file of block `number` into `destination` from its first byte
  // and returns how many bytes it holds; the bytes past them stay as they
  // were. Block m is "Block/DIV<m >> 4>/Block<m>.dat", taken from
  // "../$wk/" under the working directory when it exists there, else from
  // ExeDir. Throws EngineError naming the file when it cannot be read or holds
  // more than `destination` takes; for a block found under neither name the
  // text is the file-open text with the name under ExeDir. `destination` is
  // then unchanged, unless the read itself broke off part way.
  virtual size_t ReadBlock(uint16_t number, std::span<uint8_t> destination) = 0;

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
  // A note for the scene's author (a damaged save file that counts as
  // missing); never shown to the reader in a box.
  virtual void ReportDiagnostic(const std::string& text) = 0;
  // Damaged scene data has stopped the scene; `text` names the block and the
  // offset. The reader sees a still page, so a host with a window tells the
  // reader why; by default this is a diagnostic like any other.
  virtual void ReportSceneStop(const std::string& text) { ReportDiagnostic(text); }
  // An opcode the engine does not know has halted it at `place` ("block N,
  // offset X"). `boxText` is the system's own notice, which a host without a
  // reader to tell more shows as it stands.
  virtual void ReportInvalidOpcode(const std::string& boxText, const std::string& place) {
    static_cast<void>(place);
    ShowMessage(boxText);
  }
  // The file block `number` was read from, to name it where scene data
  // stops the scene; empty where the host has no file to name.
  virtual std::string BlockFileName(uint16_t number) const {
    static_cast<void>(number);
    return {};
  }
};

}  // namespace washi
