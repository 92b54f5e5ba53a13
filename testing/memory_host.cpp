#include "testing/memory_host.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/engine_error.h"

namespace washi {

void MemoryHost::AddBlock(uint16_t block, std::vector<uint8_t> bytes) {
  files[SecondBlockCandidate(exeDir, block)] = std::move(bytes);
}

std::vector<uint8_t> MemoryHost::ReadWholeFile(const std::string& path) {
  auto found = files.find(path);
  if (found == files.end()) throw EngineError(FileOpenErrorText(path));
  return found->second;
}

bool MemoryHost::ReadSaveFile(uint8_t (&data)[MemoStoreSize]) {
  if (!saveData) return false;
  std::copy(saveData->begin(), saveData->end(), data);
  return true;
}

void MemoryHost::WriteSaveFile(const uint8_t (&data)[MemoStoreSize]) {
  if (failSaveWrites) throw EngineError("the save file cannot be written");
  saveData.emplace();
  std::copy(std::begin(data), std::end(data), saveData->begin());
  ++saveWrites;
}

}  // namespace washi
