/*
 * Rebuilds the scene folder into the preview's game folder and picks where play restarts, by
 * comparing each new block's bytes with the copy of the last written game kept in built_. A failed
 * build or write returns only error text and leaves built_ as it was.
 */
#include "tools/preview/scene_preview.h"

#include <utility>

#include "tools/compiler/scene_build.h"
#include "tools/compiler/scene_files.h"

namespace washi::preview {

RebuildOutcome ScenePreview::Rebuild(uint8_t playingBlock) {
  RebuildOutcome outcome;
  scene::SceneBuild build = scene::BuildSceneFolder(sceneDir_, glyphs_);
  std::string error;
  // Only an error-free build is written, so the last good game folder stays intact; a failed write
  // becomes an error at position 0,0.
  if (build.Errors.empty() && !scene::WriteGameFolder(gameDir_, build.Blocks, build.Tracks, error)) {
    build.Errors.push_back({gameDir_, {0, 0}, error});
  }
  if (!build.Errors.empty()) {
    outcome.Errors = "The scene does not build; the last good build plays on.\n";
    for (const std::string& line : scene::ErrorLines(build.Errors, ShownErrors))
      outcome.Errors += "\n" + line;
    outcome.Errors += "\n\n" + scene::FailureSummary(build.Errors.size());
    return outcome;
  }
  outcome.Built = true;
  outcome.RestartBlock = playingBlock;
  bool playingChanged = false;
  int firstChanged = -1;
  for (const auto& [number, bytes] : build.Blocks) {
    const auto before = built_.find(number);
    if (before != built_.end() && before->second == bytes) continue;
    if (number == playingBlock) playingChanged = true;
    if (firstChanged < 0) firstChanged = number;
  }
  // A block the playing one no longer has (it was removed) starts the scene over.
  if (!build.Blocks.count(playingBlock)) outcome.RestartBlock = 0;
  // When the playing block was removed but other blocks changed, this replaces the reset to 0
  // above.
  if (!playingChanged && firstChanged >= 0) outcome.RestartBlock = static_cast<uint8_t>(firstChanged);
  built_ = std::move(build.Blocks);
  return outcome;
}

}  // namespace washi::preview
