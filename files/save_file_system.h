#pragma once

// The system's side of reading a file without following a link and of
// replacing one whole; what is read or written and when stays with the
// callers, the same on every system. A failing call returns false (or
// Failed) with `reason` saying what the system said.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace washi::files::system {

// A file descriptor or a HANDLE; -1 is none on both.
using FileHandle = std::intptr_t;
inline constexpr FileHandle NoFile = -1;

enum class OpenedFile { Opened, Missing, Link, NotRegular, Failed };

// Opens `path` to read, never through a symbolic link or reparse point, and
// only when it is a regular file.
OpenedFile OpenToRead(const std::string& path, FileHandle& file, std::string& reason);

// Reads up to `length` bytes: the count, 0 at the end, -1 on failure.
std::ptrdiff_t ReadSome(FileHandle file, uint8_t* bytes, size_t length, std::string& reason);

void CloseFile(FileHandle file);

// A temporary's name is `prefix` and six letters or digits; a temporary is
// made beside the file it replaces, in `dir` (ending in the separator).
bool IsTemporaryName(std::string_view name, std::string_view prefix);

// Removes the temporaries in `dir` that killed replacements left (none that
// a living replacement holds); whatever goes wrong, nothing is reported.
void RemoveLeftoverTemporaries(const std::string& dir, const std::string& prefix);

// Creates a new file under a name no one can guess, opened to write and held
// so that RemoveLeftoverTemporaries elsewhere leaves it alone until it is
// moved or closed.
bool CreateTemporary(const std::string& dir, const std::string& prefix, FileHandle& file, std::string& temporary,
                     std::string& reason);

// Leaves the new file readable and writable by its owner alone.
bool RestrictToOwner(FileHandle file, std::string& reason);

bool WriteAll(FileHandle file, const uint8_t* bytes, size_t length, std::string& reason);

// Puts the file's bytes on the disk.
bool SyncFile(FileHandle file, std::string& reason);

// Gives the temporary `path`'s name, replacing whatever entry has it (a link
// included, never written through).
bool MoveOver(const std::string& temporary, const std::string& path, std::string& reason);

void DeleteTemporary(const std::string& temporary);

// Makes the move itself durable where the move alone does not; a failure
// loses nothing already written, so it is not reported.
void SyncDirectory(const std::string& dir);

}  // namespace washi::files::system
