#pragma once

// Replacing a file whole in a folder that others may write to: the new bytes
// go into a private file beside it, which reaches the disk and then takes the
// name, so a failed replacement leaves the previous file as it was and a
// symbolic link at the name is replaced, never followed.

#include <cstdint>
#include <span>
#include <string>

namespace washi::files {

// Replaces `dir` + `name` (`dir` ending in the separator) with `bytes`,
// readable and writable by its owner only. Throws FileError naming the file
// when it cannot; the previous file is then intact and no temporary file is
// left behind. A temporary that a replacement killed before its move left
// beside the file is removed by the next replacement of the same name.
void ReplaceFileAtomically(const std::string& dir, const std::string& name, std::span<const uint8_t> bytes);

// The prefix of the temporaries made beside `name`: a dot, the name, a dot.
std::string TemporaryPrefix(const std::string& name);

}  // namespace washi::files
