#include "files/atomic_replace.h"

#include <algorithm>

#include "files/file_error.h"
#include "files/save_file_system.h"

namespace washi::files {

namespace system {

bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  constexpr size_t SuffixLength = 6;
  if (name.size() != prefix.size() + SuffixLength || !name.starts_with(prefix)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace system

std::string TemporaryPrefix(const std::string& name) {
  return "." + name + ".";
}

void ReplaceFileAtomically(const std::string& dir, const std::string& name, std::span<const uint8_t> bytes) {
  const std::string path = dir + name;
  const std::string prefix = TemporaryPrefix(name);

  system::RemoveLeftoverTemporaries(dir, prefix);
  system::FileHandle file = system::NoFile;
  std::string temporary;
  std::string reason;
  if (!system::CreateTemporary(dir, prefix, file, temporary, reason))
    throw FileError(FileAction::Write, path, "cannot create a file beside it: " + reason);

  auto abandon = [&] {
    system::CloseFile(file);
    system::DeleteTemporary(temporary);
    return FileError(FileAction::Write, path, reason);
  };
  if (!system::RestrictToOwner(file, reason) || !system::WriteAll(file, bytes.data(), bytes.size(), reason) ||
      !system::SyncFile(file, reason) || !system::MoveOver(temporary, path, reason))
    throw abandon();
  // Closed only once the file has its final name: holding it open is what
  // keeps another replacement from taking it for a leftover. Its bytes are
  // on the disk already, so closing can lose nothing.
  system::CloseFile(file);
  system::SyncDirectory(dir);
}

}  // namespace washi::files
