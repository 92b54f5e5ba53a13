#pragma once

// std::filesystem paths from and to washi's UTF-8 texts. A path made from a
// plain std::string takes it in the system's narrow encoding, which on
// Windows is a legacy code page that garbles Japanese names; going through
// char8_t is exact everywhere.

#include <filesystem>
#include <string>
#include <string_view>

namespace washi::files {

inline std::filesystem::path Utf8Path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace washi::files
