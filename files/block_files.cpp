/*
 * Finds and reads a block's data file. The copy under ../$wk/ is preferred, and otherwise the one
 * beside the executable is used. Blocks are grouped sixteen to a folder, so block 35 lives at
 * Block/DIV2/Block35.dat.
 */
#include "files/block_files.h"

#include "files/file_access.h"
#include "files/file_error.h"

namespace washi::files {

namespace {

std::string BlockPath(uint16_t block) {
  return "Block/DIV" + std::to_string(block >> 4) + "/Block" + std::to_string(block) + ".dat";
}

FileError TooLarge(const std::string& path, const std::string& size, size_t capacity) {
  return FileError(FileAction::Read, path,
                   "it holds " + size + " bytes; the block buffer takes only " + std::to_string(capacity));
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
  // Measuring the file first refuses an oversized one before any byte is read.
  if (file.Size() > destination.size()) throw TooLarge(path, std::to_string(file.Size()), destination.size());
  const size_t length = file.Read(destination);
  // The file may have grown since it was measured; what would not fit is
  // refused rather than cut off.
  uint8_t beyond = 0;
  // A read that fills the destination exactly is probed for one more byte. For a file that fits
  // exactly, the probe returns 0 and the file is accepted.
  if (length == destination.size() && file.Read(std::span<uint8_t>(&beyond, 1)) != 0) {
    throw TooLarge(path, "more than " + std::to_string(length), destination.size());
  }
  return length;
}

}  // namespace washi::files
