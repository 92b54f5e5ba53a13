#pragma once

// Compiles a whole scene (its block sources) into block files, given where
// glyphs and pictures come from. The build command supplies a font and the
// scene folder's PNG files; tests supply simple fakes.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/blockwriter/block_writer.h"
#include "tools/compiler/block_program.h"
#include "tools/compiler/scene_source.h"

namespace washi::scene {

struct BlockSource {
  int Number = 0;
  std::string FileName;  // as messages name it
  std::string Text;
};

struct SceneSource {
  std::vector<BlockSource> Blocks;
  // Blocks the folder has whose sources could not be read (their mistakes
  // are reported apart): [block N] may still name them.
  std::set<int> UnreadBlocks;
  std::set<int> Tracks;  // track numbers the scene has a file for
};

// A mistake, located in its file: prints as "file:line:column: message", or
// "file: message" for one about the file as a whole (Position.Line 0).
struct Diagnostic {
  std::string File;
  SourcePosition Position;
  std::string Message;
  std::string Text() const;
};

class GlyphProvider {
 public:
  virtual ~GlyphProvider() = default;
  // Draws a character; on failure returns false with a sentence in `error`.
  // The break flags are the compiler's to set.
  virtual bool Render(GlyphKey key, GlyphSpec& glyph, std::string& error) = 0;
  virtual int PixelSize(GlyphSize size) const = 0;
};

class PictureProvider {
 public:
  virtual ~PictureProvider() = default;
  // Loads a picture file named in a source; on failure returns false with a
  // sentence in `error`.
  virtual bool Load(const std::string& file, PictureSpec& picture, std::string& error) = 0;
};

struct CompiledScene {
  std::map<int, std::vector<uint8_t>> Blocks;  // by block number
  std::vector<Diagnostic> Errors;              // none when the scene compiled
  // What compiles but is likely not what the author meant; never stops a build.
  std::vector<Diagnostic> Warnings;
};

// By file, line and column, keeping the order of those at one place.
void SortDiagnostics(std::vector<Diagnostic>& diagnostics);

CompiledScene CompileScene(const SceneSource& scene, GlyphProvider& glyphs, PictureProvider& pictures);

}  // namespace washi::scene
