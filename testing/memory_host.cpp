/*
 * Gives MemoryHost its file operations. Blocks are served from the blocks map and the save file
 * lives in saveData, so tests set these up directly and read back what the engine wrote.
 */
#include "testing/memory_host.h"

#include <algorithm>

#include "engine/engine_error.h"
#include "files/block_files.h"

namespace washi {

// Copies the stored bytes to the start of destination and returns their count; a block larger than
// destination throws instead of being cut short.
size_t MemoryHost::ReadBlock(uint16_t number, std::span<uint8_t> destination) {
  const auto found = blocks.find(number);
  if (found == blocks.end())
    throw EngineError(FileOpenErrorText(files::SecondBlockCandidate(exeDir, number)));
  const std::vector<uint8_t>& bytes = found->second;
  if (bytes.size() > destination.size()) {
    throw EngineError("block " + std::to_string(number) + " holds " + std::to_string(bytes.size()) +
                      " bytes, more than the " + std::to_string(destination.size()) + " it may have");
  }
  std::copy(bytes.begin(), bytes.end(), destination.begin());
  return bytes.size();
}

// Returns false while no save data was set or written.
bool MemoryHost::ReadSaveFile(uint8_t (&data)[MemoStoreSize]) {
  if (!saveData) return false;
  std::copy(saveData->begin(), saveData->end(), data);
  return true;
}

void MemoryHost::WriteSaveFile(const uint8_t (&data)[MemoStoreSize]) {
  // With failSaveWrites set, saveData and saveWrites stay unchanged.
  if (failSaveWrites) throw EngineError("the save file cannot be written");
  saveData.emplace();
  std::copy(std::begin(data), std::end(data), saveData->begin());
  ++saveWrites;
}

}  // namespace washi
