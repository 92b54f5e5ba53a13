#pragma once

// Windows takes names as UTF-16 while washi keeps every text as UTF-8: the
// conversions at each Win32 call, and the text of a Win32 error.

#include <string>
#include <string_view>

namespace washi::files {

// Invalid UTF-8 (or unpaired UTF-16) becomes U+FFFD rather than an error:
// a name that cannot be converted then fails to open and is reported.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The text for a GetLastError() code: the C library's words for the common
// ones (as on Linux), else the system's, without its line break.
std::string SystemErrorText(unsigned long code);

}  // namespace washi::files
