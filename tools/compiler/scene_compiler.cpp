#include "tools/compiler/scene_compiler.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "format/glyph_record.h"
#include "format/limits.h"
#include "format/page.h"
#include "format/utf8.h"
#include "tools/compiler/block_assembler.h"
#include "tools/compiler/line_break_rules.h"
#include "tools/compiler/line_breaker.h"
#include "tools/compiler/page_analysis.h"
#include "tools/compiler/scene_parser.h"

namespace washi::scene {

std::string Diagnostic::Text() const {
  return File + ":" + std::to_string(Position.Line) + ":" + std::to_string(Position.Column) + ": " + Message;
}

namespace {

struct BlockState {
  const BlockSource* source = nullptr;
  BlockProgram program;
  std::vector<SourceError> errors;
};

class SceneCompiler {
 public:
  SceneCompiler(const SceneSource& scene, GlyphProvider& glyphs, PictureProvider& pictures)
      : scene_(scene), glyphs_(glyphs), pictures_(pictures) {}

  CompiledScene Run() {
    std::set<int> numbers;
    for (const BlockSource& source : scene_.Blocks) numbers.insert(source.Number);
    std::vector<BlockState> blocks(scene_.Blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
      BlockState& block = blocks[i];
      block.source = &scene_.Blocks[i];
      ParsedSource parsed = ParseSceneSource(block.source->Text);
      block.errors = std::move(parsed.Errors);
      block.program = LowerStatements(parsed.Statements, block.errors);
      CheckReferences(block, numbers);
      if (block.errors.empty()) RenderGlyphs(block);
    }
    // A memo listing may show any glyph the reader could have picked: it is
    // taken as wide, tall and low as the largest of them.
    GlyphMetrics memoGlyph;
    int memoExtent = 0;
    for (const auto& [key, glyph] : glyphCache_) {
      if (key.Size != GlyphSize::Text) continue;
      memoGlyph.Advance = std::max(memoGlyph.Advance, static_cast<int>(glyph.Advance));
      memoGlyph.Rows = std::max(memoGlyph.Rows, static_cast<int>(glyph.Rows));
      memoExtent = std::max(memoExtent, glyph.VerticalOffset / 2 + glyph.Rows);
    }
    memoGlyph.Offset = memoExtent - memoGlyph.Rows;
    CompiledScene out;
    for (BlockState& block : blocks) {
      if (block.errors.empty()) Finish(block, memoGlyph, out);
      for (const SourceError& error : block.errors) {
        out.Errors.push_back({block.source->FileName, error.Position, error.Message});
      }
    }
    std::stable_sort(out.Errors.begin(), out.Errors.end(), [](const Diagnostic& a, const Diagnostic& b) {
      if (a.File != b.File) return a.File < b.File;
      if (a.Position.Line != b.Position.Line) return a.Position.Line < b.Position.Line;
      return a.Position.Column < b.Position.Column;
    });
    if (!out.Errors.empty()) out.Blocks.clear();
    return out;
  }

 private:
  void CheckReferences(BlockState& block, const std::set<int>& numbers) {
    for (const Reference& reference : block.program.Blocks) {
      if (numbers.count(reference.Number) == 0) {
        block.errors.push_back({reference.Position, "[block " + std::to_string(reference.Number) +
                                                        "] names a block this scene does not have (no block" +
                                                        std::to_string(reference.Number) + ".txt)"});
      }
    }
    for (const Reference& reference : block.program.Tracks) {
      if (scene_.Tracks.count(reference.Number) == 0) {
        block.errors.push_back({reference.Position, "track " + std::to_string(reference.Number) +
                                                        " is missing: the scene folder has no track" +
                                                        std::to_string(reference.Number) + ".wav"});
      }
    }
  }

  std::optional<GlyphSpec> Glyph(GlyphKey key, SourcePosition position, BlockState& block) {
    if (const auto it = glyphCache_.find(key); it != glyphCache_.end()) return it->second;
    if (const auto it = glyphFailures_.find(key); it != glyphFailures_.end()) {
      if (reportedIn_.insert({block.source, key}).second) block.errors.push_back({position, it->second});
      return std::nullopt;
    }
    GlyphSpec glyph;
    std::string error;
    if (!glyphs_.Render(key, glyph, error)) {
      glyphFailures_[key] = error;
      reportedIn_.insert({block.source, key});
      block.errors.push_back({position, error});
      return std::nullopt;
    }
    glyph.BreakFlags = BreakFlagsFor(key.Character);
    const uint32_t recordSize = GlyphRecordSize(glyph.BytesPerRow, glyph.Rows);
    if (recordSize > MemoSlotSize) {
      std::string message = "the glyph of '" + EncodeUtf8(key.Character) + "' takes " +
                            std::to_string(recordSize) +
                            " bytes; a glyph must fit a 512-byte memo slot (try a smaller font)";
      glyphFailures_[key] = message;
      reportedIn_.insert({block.source, key});
      block.errors.push_back({position, message});
      return std::nullopt;
    }
    glyphCache_[key] = glyph;
    return glyph;
  }

  void RenderGlyphs(BlockState& block) {
    for (const Instruction& instruction : block.program.Code) {
      if (instruction.Kind == InstructionKind::Glyph) {
        Glyph({instruction.Character, GlyphSize::Text}, instruction.Position, block);
      } else if (instruction.Kind == InstructionKind::Ruby) {
        for (char32_t c : instruction.Base) Glyph({c, GlyphSize::Text}, instruction.Position, block);
        for (char32_t c : instruction.Reading) Glyph({c, GlyphSize::Ruby}, instruction.Position, block);
      }
    }
  }

  const PictureSpec* Picture(const PictureUse& use, BlockState& block) {
    if (use.File.empty()) {
      // [clear]: one transparent pixel, so the layer fades to nothing.
      static const PictureSpec kEmpty = [] {
        PictureSpec empty;
        empty.Width = 1;
        empty.Height = 1;
        empty.Runs = {0, 0};
        return empty;
      }();
      return &kEmpty;
    }
    if (const auto it = pictureCache_.find(use.File); it != pictureCache_.end()) return &it->second;
    PictureSpec picture;
    std::string error;
    if (!pictures_.Load(use.File, picture, error)) {
      block.errors.push_back({use.Position, error});
      return nullptr;
    }
    return &pictureCache_.emplace(use.File, std::move(picture)).first->second;
  }

  void Finish(BlockState& block, GlyphMetrics memoGlyph, CompiledScene& out) {
    BlockProgram& program = block.program;
    const MetricsLookup metrics = [this](GlyphKey key) {
      const GlyphSpec& glyph = glyphCache_.at(key);
      return GlyphMetrics{glyph.Advance, glyph.Rows, glyph.VerticalOffset / 2, 2 * glyph.BytesPerRow};
    };
    BreakLines(program, metrics, memoGlyph, block.errors);
    AnalysePages(program, block.errors);

    BlockAssets assets;
    assets.TextPixelSize = glyphs_.PixelSize(GlyphSize::Text);
    assets.RubyPixelSize = glyphs_.PixelSize(GlyphSize::Ruby);
    for (const PictureUse& use : program.Pictures) {
      const PictureSpec* picture = Picture(use, block);
      assets.Pictures.push_back(picture ? *picture : PictureSpec{});
    }
    for (const Instruction& instruction : program.Code) {
      if (instruction.Kind != InstructionKind::Picture) continue;
      const PictureUse& use = program.Pictures[static_cast<size_t>(instruction.PictureIndex)];
      const PictureSpec& picture = assets.Pictures[static_cast<size_t>(instruction.PictureIndex)];
      if (!use.File.empty() && instruction.X + picture.Width > PageWidth) {
        block.errors.push_back({instruction.Position,
                                "the picture " + use.File + " is " + std::to_string(picture.Width) +
                                    " pixels wide: at x " + std::to_string(instruction.X) +
                                    " it passes the page's right edge (" + std::to_string(PageWidth) + ")"});
      }
    }
    for (const Instruction& instruction : program.Code) {
      if (instruction.Kind == InstructionKind::Glyph) {
        assets.Glyphs[{instruction.Character, GlyphSize::Text}] =
            glyphCache_.at({instruction.Character, GlyphSize::Text});
      } else if (instruction.Kind == InstructionKind::Ruby) {
        for (char32_t c : instruction.Base)
          assets.Glyphs[{c, GlyphSize::Text}] = glyphCache_.at({c, GlyphSize::Text});
        for (char32_t c : instruction.Reading)
          assets.Glyphs[{c, GlyphSize::Ruby}] = glyphCache_.at({c, GlyphSize::Ruby});
      }
    }
    if (!block.errors.empty()) return;
    std::vector<uint8_t> bytes = AssembleBlock(program, assets, block.errors);
    if (block.errors.empty()) out.Blocks[block.source->Number] = std::move(bytes);
  }

  const SceneSource& scene_;
  GlyphProvider& glyphs_;
  PictureProvider& pictures_;
  std::map<GlyphKey, GlyphSpec> glyphCache_;
  std::map<GlyphKey, std::string> glyphFailures_;
  std::set<std::pair<const BlockSource*, GlyphKey>> reportedIn_;
  std::map<std::string, PictureSpec> pictureCache_;
};

}  // namespace

CompiledScene CompileScene(const SceneSource& scene, GlyphProvider& glyphs, PictureProvider& pictures) {
  return SceneCompiler(scene, glyphs, pictures).Run();
}

}  // namespace washi::scene
