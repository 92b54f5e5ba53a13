/*
 * Converts text between UTF-8 and UTF-16 around Win32 calls and turns Win32 error codes into UTF-8
 * messages. Widen and Narrow each make two calls: the first, with no buffer, asks for the
 * converted length, and the second fills a string of exactly that length. SystemErrorText answers
 * common codes with C library text, and otherwise asks the system for its message and passes it
 * through Narrow.
 */
#include "files/wide_text_win32.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace washi::files {

std::wstring Widen(std::string_view utf8) {
  // Returning early means the API is never called with a zero length; a sizing call that fails
  // gives 0, which also yields an empty string.
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

std::string SystemErrorText(unsigned long code) {
  // The common failures in the C library's words, which are the Linux
  // build's too, so that a message reads the same on either.
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
      return std::strerror(EACCES);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::strerror(EEXIST);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::strerror(ENOSPC);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "another program has the file open";
    default:
      break;
  }
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the buffer and stores its address in
  // text, hence the pointer-to-pointer cast and the LocalFree below.
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
  LocalFree(text);
  // Strips every trailing CR, LF and full stop, so a message ending ".\r\n" loses all three; if
  // nothing is left, the decimal code stands in its place.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
    message.pop_back();
  if (message.empty()) return "system error " + std::to_string(code);
  return Narrow(message);
}

}  // namespace washi::files
