#pragma once

// One file or folder of an archive that a reader unpacks.

#include <cstdint>
#include <string>
#include <vector>

namespace washi::exporting {

enum class EntryKind : uint8_t { File, Program, Folder };

struct ArchiveEntry {
  // '/'-separated and relative, UTF-8; a folder's path has no trailing '/'.
  std::string Path;
  EntryKind Kind = EntryKind::File;
  std::vector<uint8_t> Bytes;  // empty for a folder
};

}  // namespace washi::exporting
