/*
 * Finds the running executable's folder on Windows through GetModuleFileNameW, narrowed to UTF-8
 * and cut just after its last separator.
 */
#include <windows.h>

#include <vector>

#include "files/executable_folder.h"
#include "files/file_access.h"
#include "files/wide_text_win32.h"

namespace washi::files {

std::optional<std::string> ExecutableFolder() {
  // The path may be longer than MAX_PATH; the buffer grows until it fits.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    // A length equal to the buffer's size means the name was cut short; only a smaller one is
    // whole.
    if (length < buffer.size()) {
      const std::string path = Narrow(std::wstring_view(buffer.data(), length));
      const size_t separator = path.find_last_of("/\\");
      if (separator == std::string::npos) return std::nullopt;
      return WithTrailingSeparator(path.substr(0, separator + 1));
    }
    // Doubling from MAX_PATH (260, 520, and so on) tries at most 33280 wide characters before
    // giving up.
    if (buffer.size() > 32768) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace washi::files
