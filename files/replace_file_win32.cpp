// Files of washi's own on Win32. As on POSIX a file is replaced whole and
// never reached through a link (a reparse point): a new file is written
// beside it under a name no one can guess, flushed to the disk and moved over
// the old one with write-through. A write holds its new file open, sharing
// it with nobody but the move, until it has its final name; that open handle
// is what keeps another player's write from taking it for a killed write's
// leftover.

#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "files/file_access.h"
#include "files/file_error.h"
#include "files/replace_file.h"
#include "files/wide_text_win32.h"

namespace washi::files {

namespace {

constexpr size_t TemporarySuffixLength = 6;
constexpr char SuffixLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string TemporaryPrefix(const std::string& name) {
  return "." + name + ".";
}

bool IsTemporaryName(std::string_view entry, const std::string& name) {
  const std::string prefix = TemporaryPrefix(name);
  if (entry.size() != prefix.size() + TemporarySuffixLength || !entry.starts_with(prefix)) return false;
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// Six letters and digits from the system's random source.
std::string RandomSuffix() {
  uint8_t random[TemporarySuffixLength] = {};
  HCRYPTPROV provider = 0;
  if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
    CryptGenRandom(provider, sizeof random, random);
    CryptReleaseContext(provider, 0);
  }
  // Should the random source fail, CREATE_NEW still refuses a name that is
  // taken; the clock and the process keep the names apart.
  const uint64_t mix = GetTickCount64() * 2654435761u ^ GetCurrentProcessId();
  std::string suffix;
  for (size_t i = 0; i < TemporarySuffixLength; ++i) {
    const uint64_t value = random[i] ^ (mix >> (8 * i));
    suffix += SuffixLetters[value % (sizeof SuffixLetters - 1)];
  }
  return suffix;
}

// Removes what killed writes left: regular files of the temporary pattern
// that nobody holds open (a living write holds its own without sharing it).
// Whatever goes wrong here, the write goes on.
void RemoveLeftoverTemporaries(const std::string& folder, const std::string& name) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Widen(folder + TemporaryPrefix(name) + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string entry = Narrow(found.cFileName);
    if (!IsTemporaryName(entry, name)) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    // Opening it for nobody else and deleting it when closed: a file that a
    // write still writes cannot be opened so.
    const HANDLE file = CreateFileW(Widen(folder + entry).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool WriteAll(HANDLE file, const uint8_t* bytes, size_t length) {
  while (length > 0) {
    DWORD wrote = 0;
    if (!WriteFile(file, bytes, static_cast<DWORD>(length), &wrote, nullptr)) return false;
    if (wrote == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes += wrote;
    length -= wrote;
  }
  return true;
}

}  // namespace

KeptFile ReadKeptFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
  bytes.clear();
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return KeptFile::Missing;
    throw FileError(FileAction::Read, path, SystemErrorText(error));
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return KeptFile::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return KeptFile::NotRegular;

  const HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return KeptFile::Missing;
    throw FileError(FileAction::Read, path, SystemErrorText(error));
  }
  // What was opened may have been swapped for a link or device since the
  // name was looked at.
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information) || GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return KeptFile::NotRegular;
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    CloseHandle(file);
    return KeptFile::Link;
  }
  // Only the first `limit` bytes can matter; a longer file is not read further.
  bytes.resize(limit);
  size_t have = 0;
  while (have < bytes.size()) {
    DWORD got = 0;
    if (!ReadFile(file, bytes.data() + have, static_cast<DWORD>(bytes.size() - have), &got, nullptr)) {
      const DWORD error = GetLastError();
      CloseHandle(file);
      throw FileError(FileAction::Read, path, SystemErrorText(error));
    }
    if (got == 0) break;
    have += got;
  }
  CloseHandle(file);
  bytes.resize(have);
  return KeptFile::Read;
}

void ReplaceFileWhole(const std::string& folder, const std::string& name, std::span<const uint8_t> bytes) {
  const std::string path = folder + name;
  RemoveLeftoverTemporaries(folder, name);
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 8 && file == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS;
       ++attempt) {
    temporary = Widen(folder + TemporaryPrefix(name) + RandomSuffix());
    // Shared with the move alone; CREATE_NEW never opens what stands there.
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) error = GetLastError();
  }
  if (file == INVALID_HANDLE_VALUE)
    throw FileError(FileAction::Write, path, "cannot create a file beside it: " + SystemErrorText(error));

  const auto abandon = [&](DWORD code) {
    const std::string reason = SystemErrorText(code);
    CloseHandle(file);
    DeleteFileW(temporary.c_str());
    return FileError(FileAction::Write, path, reason);
  };
  if (!WriteAll(file, bytes.data(), bytes.size()) || !FlushFileBuffers(file)) throw abandon(GetLastError());
  // The move replaces whatever entry has the name, a link included, and
  // returns only once the new name is on the disk.
  if (!MoveFileExW(temporary.c_str(), Widen(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw abandon(GetLastError());
  CloseHandle(file);
}

}  // namespace washi::files
