// The file calls on Win32. As on POSIX a file is never reached through a link
// (a reparse point), and a replacement holds its new file open, sharing it
// with nobody but the move, until it has its final name; that open handle is
// what keeps another replacement from taking it for a killed one's leftover.

#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include "files/file_access.h"
#include "files/save_file_system.h"
#include "files/wide_text_win32.h"

namespace washi::files::system {

namespace {

constexpr size_t TemporarySuffixLength = 6;
constexpr char SuffixLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

HANDLE Handle(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

bool Failed(std::string& reason, DWORD error = GetLastError()) {
  reason = SystemErrorText(error);
  return false;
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

}  // namespace

OpenedFile OpenToRead(const std::string& path, FileHandle& file, std::string& reason) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return OpenedFile::Missing;
    Failed(reason, error);
    return OpenedFile::Failed;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return OpenedFile::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return OpenedFile::NotRegular;

  const HANDLE opened =
      CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return OpenedFile::Missing;
    Failed(reason, error);
    return OpenedFile::Failed;
  }
  // What was opened may have been swapped for a link or device since the
  // name was looked at.
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(opened, &information) || GetFileType(opened) != FILE_TYPE_DISK) {
    CloseHandle(opened);
    return OpenedFile::NotRegular;
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    CloseHandle(opened);
    return OpenedFile::Link;
  }
  file = reinterpret_cast<FileHandle>(opened);
  return OpenedFile::Opened;
}

std::ptrdiff_t ReadSome(FileHandle file, uint8_t* bytes, size_t length, std::string& reason) {
  DWORD got = 0;
  if (!ReadFile(Handle(file), bytes, static_cast<DWORD>(length), &got, nullptr)) {
    Failed(reason);
    return -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

void CloseFile(FileHandle file) {
  CloseHandle(Handle(file));
}

// Removes regular files of the temporaries' pattern that nobody holds open
// (a living replacement holds its own without sharing it).
void RemoveLeftoverTemporaries(const std::string& dir, const std::string& prefix) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Widen(dir + prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = Narrow(found.cFileName);
    if (!IsTemporaryName(name, prefix)) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    // Opening it for nobody else and deleting it when closed: a file that a
    // replacement still writes cannot be opened so.
    const HANDLE file = CreateFileW(Widen(dir + name).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool CreateTemporary(const std::string& dir, const std::string& prefix, FileHandle& file, std::string& temporary,
                     std::string& reason) {
  HANDLE created = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 8 && created == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS;
       ++attempt) {
    temporary = dir + prefix + RandomSuffix();
    // Shared with the move alone; CREATE_NEW never opens what stands there.
    created = CreateFileW(Widen(temporary).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) error = GetLastError();
  }
  if (created == INVALID_HANDLE_VALUE) return Failed(reason, error);
  file = reinterpret_cast<FileHandle>(created);
  return true;
}

// Win32 has no mode bits to narrow: the new file takes the access rules its
// folder passes down, as the file it replaces had.
bool RestrictToOwner(FileHandle, std::string&) {
  return true;
}

bool WriteAll(FileHandle file, const uint8_t* bytes, size_t length, std::string& reason) {
  while (length > 0) {
    DWORD wrote = 0;
    if (!WriteFile(Handle(file), bytes, static_cast<DWORD>(length), &wrote, nullptr)) return Failed(reason);
    if (wrote == 0) return Failed(reason, ERROR_WRITE_FAULT);
    bytes += wrote;
    length -= wrote;
  }
  return true;
}

bool SyncFile(FileHandle file, std::string& reason) {
  return FlushFileBuffers(Handle(file)) || Failed(reason);
}

// Returns only once the new name is on the disk.
bool MoveOver(const std::string& temporary, const std::string& path, std::string& reason) {
  return MoveFileExW(Widen(temporary).c_str(), Widen(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
         Failed(reason);
}

void DeleteTemporary(const std::string& temporary) {
  DeleteFileW(Widen(temporary).c_str());
}

// The move was written through.
void SyncDirectory(const std::string&) {}

}  // namespace washi::files::system
