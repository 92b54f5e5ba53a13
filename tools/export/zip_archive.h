#pragma once

// A zip archive (deflated, names in UTF-8), as Windows' Explorer opens it.

#include <cstdint>
#include <span>
#include <vector>

#include "tools/export/archive_entry.h"

namespace washi::exporting {

// The archive of `entries`, in their order, each dated `modified` (seconds
// since 1970, shown in the local time the zip format keeps). Throws
// std::runtime_error naming the entry when it is too large for a zip without
// its 64-bit extension (4 GiB), which no game comes near.
std::vector<uint8_t> ZipArchive(std::span<const ArchiveEntry> entries, int64_t modified);

}  // namespace washi::exporting
