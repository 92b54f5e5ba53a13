/*
 * Serves the engine's file and sound requests from memory for the checker. Each block file is read
 * at most once and cached by number, either as its bytes or, with an error text kept beside it, as
 * unreadable. Save reads come from startSave and writes go to lastSave. Every other request is
 * appended to the current step's notes for the walk to read after the turn.
 */
#include "tools/check/check_host.h"

#include <cstring>

#include "engine/engine_error.h"
#include "files/block_files.h"
#include "files/file_access.h"
#include "files/file_error.h"
#include "format/limits.h"

namespace washi::check {

CheckHost::CheckHost(const std::string& gameDir) : gameDir_(gameDir) {
  if (gameDir_.empty() || gameDir_.back() != '/') gameDir_ += '/';
}

size_t CheckHost::ReadBlock(uint16_t number, std::span<uint8_t> destination) {
  auto found = blocks_.find(number);
  if (found == blocks_.end()) {
    const std::string path = files::SecondBlockCandidate(gameDir_, number);
    std::optional<std::vector<uint8_t>> bytes;
    try {
      std::vector<uint8_t> read = files::ReadWholeFile(path);
      // A file larger than BlockBufferSize is refused here and cached as unreadable, so every
      // later request for it throws the same message.
      if (read.size() > BlockBufferSize) {
        errors_[number] =
            "cannot read " + path + ": it holds more than " + std::to_string(BlockBufferSize) + " bytes";
      } else {
        bytes = std::move(read);
      }
    } catch (const FileError& error) {
      errors_[number] = error.what();
    }
    // The failure is cached too, as nullopt, so a block that cannot be read is not tried again by
    // the next engine.
    found = blocks_.emplace(number, std::move(bytes)).first;
  }
  if (!found->second) throw EngineError(errors_[number]);
  const std::vector<uint8_t>& bytes = *found->second;
  if (bytes.size() > destination.size()) throw EngineError(errors_[number]);
  if (!bytes.empty()) std::memcpy(destination.data(), bytes.data(), bytes.size());
  return bytes.size();
}

bool CheckHost::ReadSaveFile(uint8_t (&data)[MemoStoreSize]) {
  // A missing start save, or one whose size is not MemoStoreSize, reads as no save file, as on the
  // reader's first start.
  if (!startSave || startSave->size() != MemoStoreSize) return false;
  std::memcpy(data, startSave->data(), MemoStoreSize);
  return true;
}

void CheckHost::WriteSaveFile(const uint8_t (&data)[MemoStoreSize]) {
  lastSave.assign(data, data + MemoStoreSize);
  notes.saved = true;
}

}  // namespace washi::check
