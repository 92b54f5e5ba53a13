#pragma once

// One build of a scene folder, as `washi build` and the live preview both
// run it: the folder read, every block compiled, every mistake of either
// collected in one sorted list.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/compiler/scene_compiler.h"

namespace washi::scene {

struct SceneBuild {
  std::map<int, std::vector<uint8_t>> Blocks;  // empty when there are errors
  std::map<int, std::string> Tracks;           // track number -> its file
  std::vector<std::string> Notes;              // said once: sources not in UTF-8
  std::vector<Diagnostic> Errors;              // by file, line and column
  std::vector<Diagnostic> Warnings;            // the same; said even when the build succeeds
};

// Reads and compiles `sceneDir` with glyphs from `glyphs` and the folder's
// own picture files. Writes nothing.
SceneBuild BuildSceneFolder(const std::string& sceneDir, GlyphProvider& glyphs);

// The errors as lines, at most `shown` of them, then "and N more".
std::vector<std::string> ErrorLines(const std::vector<Diagnostic>& errors, size_t shown);

// A warning as a line: "file:line:column: warning: message".
std::string WarningLine(const Diagnostic& warning);

// The line that ends every failed build: "3 errors; nothing was written".
std::string FailureSummary(size_t errors);

}  // namespace washi::scene
