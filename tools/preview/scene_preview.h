#pragma once

// The live preview's builds: the scene folder compiled into a game folder of
// the preview's own, and after each rebuild the block to restart at. A
// failed rebuild writes nothing, so the game last built keeps playing.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/compiler/scene_compiler.h"

namespace washi::preview {

struct RebuildOutcome {
  bool Built = false;
  // Built: where the scene starts again. The block being played if its code
  // changed, else the first block that changed, else the block being played
  // (a track or an unused picture changed).
  uint8_t RestartBlock = 0;
  // Not built: every error as file:line:column, for the error box.
  std::string Errors;
};

class ScenePreview {
 public:
  // Errors listed in the box; the count of the rest follows them.
  static constexpr size_t ShownErrors = 20;

  // `glyphs` must outlive the preview. `gameDir` is the preview's own: it is
  // replaced by every successful build.
  ScenePreview(std::string sceneDir, std::string gameDir, scene::GlyphProvider& glyphs)
      : sceneDir_(std::move(sceneDir)), gameDir_(std::move(gameDir)), glyphs_(glyphs) {}

  // Builds the folder while `playingBlock` plays.
  RebuildOutcome Rebuild(uint8_t playingBlock);

  const std::string& GameDir() const { return gameDir_; }

 private:
  std::string sceneDir_;
  std::string gameDir_;
  scene::GlyphProvider& glyphs_;
  std::map<int, std::vector<uint8_t>> built_;  // the blocks of the game last written
};

}  // namespace washi::preview
