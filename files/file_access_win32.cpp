// The file services of file_access.h on Win32: every name is converted from
// UTF-8 at the call, so that Japanese names work whatever the code page.

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "files/file_access.h"
#include "files/file_error.h"
#include "files/wide_text_win32.h"

namespace washi::files {

namespace {

DWORD Attributes(const std::string& path) {
  return GetFileAttributesW(Widen(path).c_str());
}

HANDLE AsHandle(intptr_t value) {
  return reinterpret_cast<HANDLE>(value);
}

}  // namespace

std::string ErrorText(int code) {
  if (code == 0) return "the system gave no reason";
  return std::strerror(code);
}

std::string LastErrorText() {
  return ErrorText(errno);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::FILE* OpenCFile(const std::string& path, const char* mode) {
  return _wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

ReadableFile::ReadableFile(const std::string& path) : path_(path) {
  // A folder cannot be opened as a file at all, so it is told apart first.
  if (IsDirectory(path)) throw FileError(FileAction::Read, path, "is a directory");
  const HANDLE handle = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    throw FileError(FileAction::Read, path, SystemErrorText(GetLastError()));
  fd_ = reinterpret_cast<intptr_t>(handle);
  // Devices (CON, NUL, COM1) and pipes open like files under their names.
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    throw FileError(FileAction::Read, path, "is not a regular file");
  }
  size_ = static_cast<uint64_t>(size.QuadPart);
}

ReadableFile::~ReadableFile() {
  CloseHandle(AsHandle(fd_));
}

size_t ReadableFile::Read(std::span<uint8_t> destination) {
  size_t have = 0;
  while (have < destination.size()) {
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(destination.size() - have, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(AsHandle(fd_), destination.data() + have, ask, &got, nullptr))
      throw FileError(FileAction::Read, path_, SystemErrorText(GetLastError()));
    if (got == 0) break;
    have += got;
  }
  return have;
}

std::string WithTrailingSeparator(const std::string& directory) {
  if (!directory.empty() && (directory.back() == '/' || directory.back() == '\\')) return directory;
  return directory + '/';
}

std::string SystemTempDir() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return "C:/Windows/Temp/";
  return WithTrailingSeparator(Narrow(std::wstring_view(buffer, length)));
}

}  // namespace washi::files
