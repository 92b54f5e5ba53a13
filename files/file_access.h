#pragma once

// Whole-file reads and the existence test on the real file system.

#include <cstdint>
#include <string>
#include <vector>

namespace washi::files {

// True when a regular file (reached through links) stands at `path`.
bool FileExists(const std::string& path);

// The file's bytes. Throws EngineError naming the file and the reason when it
// cannot be opened or read, or is not a regular file (a directory, a pipe).
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// The system's directory for temporary files, ending in '/': $TMPDIR when it
// is set and not empty, else /tmp.
std::string SystemTempDir();

// `directory` with a '/' at its end (unchanged when it has one).
std::string WithTrailingSeparator(const std::string& directory);

// The text of the last system error.
std::string LastErrorText();

}  // namespace washi::files
