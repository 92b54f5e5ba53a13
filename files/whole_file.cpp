// Reading a whole file, on whichever system's ReadableFile.

#include "files/file_access.h"

namespace washi::files {

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  ReadableFile file(path);
  std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
  bytes.resize(file.Read(bytes));
  // The file may have grown since it was measured.
  uint8_t chunk[65536];
  for (;;) {
    const size_t got = file.Read(chunk);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk) break;
  }
  return bytes;
}

}  // namespace washi::files
