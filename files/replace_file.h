#pragma once

// The one way washi keeps a file of its own (the save file, the resume
// point): replaced whole and read without following links. The folders these
// files live in may be open to other users, so a file is never reached
// through a symbolic link (a reparse point on Windows), and a new one is
// written beside the old under a name no one can guess, readable and
// writable by its owner only, flushed to the disk and renamed over the old:
// a write killed at any moment leaves the old file or the new one, whole.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace washi::files {

// Replaces `folder` + `name` (`folder` ends in a separator, or is empty for
// the working directory) with a file
// holding `bytes`. A symbolic link at the name is replaced, never followed.
// Throws FileError naming the file when it cannot; the previous file is then
// intact and no new file is left behind. A new file that a write killed
// before its rename left beside the file is removed by the next write.
void ReplaceFileWhole(const std::string& folder, const std::string& name, std::span<const uint8_t> bytes);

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
