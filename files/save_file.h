#pragma once

// The save file on disk: "ユーザー情報.ico" in TempDir. The file lives in a
// directory that other users may write to, so it is never reached through a
// symbolic link, and it is replaced whole: a new private file is written
// beside it and renamed over it, so a failed save leaves the previous file
// as it was.

#include <cstdint>
#include <string>

#include "renderer/scene_memory.h"

namespace washi::files {

// TempDir (ending in '/') followed by the save file's name.
std::string SaveFilePath(const std::string& tempDir);

// Fills `memoData` from the save file's memo data and returns true. Returns
// false, leaving `memoData` as it was, when there is no file; also when what
// stands there cannot be a save file (a symbolic link, which is not followed;
// something other than a regular file; a file too short to hold the memo
// data), and then `warning` says so, naming the file. Throws FileError when a
// file is there but cannot be read.
bool ReadSaveFile(const std::string& tempDir, uint8_t (&memoData)[MemoStoreSize], std::string& warning);

// Replaces the save file with a new one built around `memoData`, readable and
// writable by its owner only. A symbolic link at the name is replaced, never
// followed. Throws FileError when it cannot;
// the previous file is then intact and no temporary file is left behind.
// A new file that a save killed before its rename left beside the save file
// is removed by the next save.
void WriteSaveFile(const std::string& tempDir, const uint8_t (&memoData)[MemoStoreSize]);

}  // namespace washi::files
