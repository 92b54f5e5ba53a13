#pragma once

// The one way washi keeps a file of its own (the save file, the resume
// point, the settings): replaced whole (ReplaceFileAtomically, in
// files/atomic_replace.h) and read without following links. The folders
// these files live in may be open to other users, so a file is never reached
// through a symbolic link (a reparse point on Windows).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/atomic_replace.h"

namespace washi::files {

enum class KeptFile {
  Missing,     // nothing at the name
  Link,        // a symbolic link, not followed
  NotRegular,  // a folder, a device, a pipe
  Read,        // `bytes` holds the file's first bytes
};

// Reads up to `limit` bytes of the file at `path`, never through a link.
// Throws FileError when a file is there but cannot be read.
KeptFile ReadKeptFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes);

}  // namespace washi::files
