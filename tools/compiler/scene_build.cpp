#include "tools/compiler/scene_build.h"

#include <utility>

#include "tools/compiler/scene_files.h"

namespace washi::scene {

SceneBuild BuildSceneFolder(const std::string& sceneDir, GlyphProvider& glyphs) {
  SceneBuild build;
  SceneFolder folder = ReadSceneFolder(sceneDir, build.Errors);
  build.Notes = std::move(folder.Notes);
  build.Tracks = std::move(folder.TrackFiles);
  // The blocks that could be read are compiled even when others could not,
  // so that their mistakes are found in the same run.
  ScenePictureFiles pictures(sceneDir);
  CompiledScene compiled = CompileScene(folder.Source, glyphs, pictures);
  build.Errors.insert(build.Errors.end(), compiled.Errors.begin(), compiled.Errors.end());
  SortDiagnostics(build.Errors);
  build.Warnings = std::move(compiled.Warnings);
  if (build.Errors.empty()) build.Blocks = std::move(compiled.Blocks);
  return build;
}

std::vector<std::string> ErrorLines(const std::vector<Diagnostic>& errors, size_t shown) {
  std::vector<std::string> lines;
  // "and 1 more" would take the line the error itself needs.
  const size_t listed = errors.size() <= shown + 1 ? errors.size() : shown;
  for (size_t i = 0; i < listed; ++i) lines.push_back(errors[i].Text());
  if (listed < errors.size()) lines.push_back("and " + std::to_string(errors.size() - listed) + " more");
  return lines;
}

std::string WarningLine(const Diagnostic& warning) {
  Diagnostic shown = warning;
  shown.Message = "warning: " + warning.Message;
  return shown.Text();
}

std::string FailureSummary(size_t errors) {
  return std::to_string(errors) + (errors == 1 ? " error" : " errors") + "; nothing was written";
}

}  // namespace washi::scene
