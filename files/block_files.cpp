#include "files/block_files.h"

#include "engine/engine_error.h"
#include "files/file_access.h"

namespace washi::files {

namespace {

std::string BlockPath(uint16_t block) {
  return "Block/DIV" + std::to_string(block >> 4) + "/Block" + std::to_string(block) + ".dat";
}

EngineError TooLarge(const std::string& path, uint64_t size, size_t capacity) {
  return EngineError("block file " + path + " holds " + std::to_string(size) + " bytes, more than the " +
                     std::to_string(capacity) + " the block buffer takes");
}

}  // namespace

std::string FirstBlockCandidate(uint16_t block) {
  return "../$wk/" + BlockPath(block);
}

std::string SecondBlockCandidate(const std::string& exeDir, uint16_t block) {
  return exeDir + BlockPath(block);
}

size_t ReadBlockFile(const std::string& exeDir, uint16_t block, std::span<uint8_t> destination) {
  const std::string first = FirstBlockCandidate(block);
  const std::string path = FileExists(first) ? first : SecondBlockCandidate(exeDir, block);
  ReadableFile file(path);
  if (file.Size() > destination.size()) throw TooLarge(path, file.Size(), destination.size());
  const size_t length = file.Read(destination);
  // The file may have grown since it was measured; what would not fit is
  // refused rather than cut off.
  uint8_t beyond = 0;
  if (length == destination.size() && file.Read(std::span<uint8_t>(&beyond, 1)) != 0) {
    throw EngineError("block file " + path + " grew past the " + std::to_string(destination.size()) +
                      " bytes the block buffer takes while it was read");
  }
  return length;
}

}  // namespace washi::files
