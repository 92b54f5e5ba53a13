#pragma once

// What reading the save file says and decides the same way on every system;
// the system's file calls stay with each system's save file code.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/save_file_image.h"

namespace washi::files {

// The warnings given in place of a memo store that cannot be used; each
// ends by saying that play starts with an empty one.
std::string SaveFileIsLinkWarning(const std::string& path);
std::string SaveFileNotRegularWarning(const std::string& path);

// Takes the memo store from the first bytes of the file at `path`; false,
// with a warning, when they are too few.
bool TakeMemoData(const std::string& path, const std::vector<uint8_t>& bytes,
                  uint8_t (&memoData)[MemoStoreSize], std::string& warning);

}  // namespace washi::files
