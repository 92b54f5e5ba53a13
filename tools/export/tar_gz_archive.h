#pragma once

// A gzip-compressed POSIX (ustar) tar archive, as `tar xf` unpacks it on any
// Linux: programs keep their execute permission there, which a zip loses.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/export/archive_entry.h"

namespace washi::exporting {

// The archive of `entries`, in their order, each dated `modified` (seconds
// since 1970). Throws std::runtime_error naming the entry when a path does
// not fit the ustar header (100 bytes of name after up to 155 of folders).
std::vector<uint8_t> TarGzArchive(std::span<const ArchiveEntry> entries, int64_t modified);

}  // namespace washi::exporting
