/*
 * Finds the running executable's folder on POSIX by reading the /proc/self/exe link and keeping
 * its parent, ending in '/'.
 */
#include "files/executable_folder.h"

#include <filesystem>
#include <system_error>

#include "files/file_access.h"

namespace washi::files {

std::optional<std::string> ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return WithTrailingSeparator(executable.parent_path().string());
}

}  // namespace washi::files
