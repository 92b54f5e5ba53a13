/*
 * Finds the scene format guide by joining the executable's folder with the documentation path
 * fixed at build time, and answers nothing when either cannot be found.
 */
#include "app/scene_format_guide.h"

#include <filesystem>
#include <system_error>

#include "files/executable_folder.h"

namespace washi::app {

std::optional<std::string> SceneFormatGuideBeside(const std::string& executableFolder) {
  const std::filesystem::path guide =
      (std::filesystem::path(executableFolder) / WASHI_DOCS_FROM_BIN / "scene-format.md").lexically_normal();
  std::error_code error;
  // A failure to read the file's status counts as no guide, not as an error.
  if (!std::filesystem::is_regular_file(guide, error)) return std::nullopt;
  return guide.string();
}

std::optional<std::string> SceneFormatGuide() {
  const std::optional<std::string> folder = files::ExecutableFolder();
  if (!folder) return std::nullopt;
  return SceneFormatGuideBeside(*folder);
}

}  // namespace washi::app
