#pragma once

// The scene source parser: a pure function from the text of one block source
// to its statements and the mistakes found in it. It reads no files and keeps
// no state, so it can be fuzzed and tested on strings.

#include <string_view>
#include <vector>

#include "tools/compiler/scene_source.h"

namespace washi::scene {

struct ParsedSource {
  std::vector<Statement> Statements;
  std::vector<SourceError> Errors;    // in the order they occur in the text
  std::vector<SourceError> Warnings;  // what compiles but is likely not what was meant
};

ParsedSource ParseSceneSource(std::string_view text);

}  // namespace washi::scene
