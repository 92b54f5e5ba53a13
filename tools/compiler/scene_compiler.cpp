/*
 * Compiles every block source of a scene into block bytes, with sorted error and warning
 * diagnostics. Run parses and lowers each block, checks its block and track references, and
 * renders its glyphs into a cache that all blocks share. Only after every block has been seen does
 * it take the memo glyph size from that cache. It then finishes each block (line breaking, page
 * analysis, pictures, assembly) and looks for endless chains of block entries. Glyph and picture
 * results, failures included, are cached by key or file name, so each is rendered or loaded once a
 * scene; any error empties the output's blocks.
 */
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

// The sort is stable, so diagnostics at the same file, line and column keep the order in which the
// passes added them.
void SortDiagnostics(std::vector<Diagnostic>& diagnostics) {
  std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
    if (a.File != b.File) return a.File < b.File;
    if (a.Position.Line != b.Position.Line) return a.Position.Line < b.Position.Line;
    return a.Position.Column < b.Position.Column;
  });
}

std::string Diagnostic::Text() const {
  if (Position.Line == 0) return File + ": " + Message;
  return File + ":" + std::to_string(Position.Line) + ":" + std::to_string(Position.Column) + ": " + Message;
}

namespace {

// Per-block working state. `source` points into the SceneSource, which must outlive the compiler.
// The errors and warnings hold positions only; Run attaches the block's file name when it copies
// them out.
struct BlockState {
  const BlockSource* source = nullptr;
  BlockProgram program;
  std::vector<SourceError> errors;
  std::vector<SourceError> warnings;
};

class SceneCompiler {
 public:
  SceneCompiler(const SceneSource& scene, GlyphProvider& glyphs, PictureProvider& pictures)
      : scene_(scene), glyphs_(glyphs), pictures_(pictures) {}

  // Every pass runs on what it can check, whatever the passes before it
  // found: a glyph the font lacks is laid out as a blank of the text size, a
  // picture that cannot be read as an empty one, so that one run reports
  // every mistake of the scene. Nothing is kept when any pass found one.
  CompiledScene Run() {
    // A block whose source could not be read still counts as existing, so [block N] naming it is
    // not reported a second time as missing.
    std::set<int> numbers = scene_.UnreadBlocks;
    for (const BlockSource& source : scene_.Blocks) numbers.insert(source.Number);
    // Sized once and never resized, so the BlockState pointers that CheckBlockEntries keeps stay
    // valid.
    std::vector<BlockState> blocks(scene_.Blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
      BlockState& block = blocks[i];
      block.source = &scene_.Blocks[i];
      ParsedSource parsed = ParseSceneSource(block.source->Text);
      block.errors = std::move(parsed.Errors);
      block.warnings = std::move(parsed.Warnings);
      // Lowering adds its mistakes to those the parser already found for the block.
      block.program = LowerStatements(parsed.Statements, block.errors);
      CheckReferences(block, numbers);
      // All blocks render before any is finished, because the memo glyph size below must see every
      // text glyph the scene uses.
      RenderGlyphs(block);
    }
    // A memo listing may show any glyph the reader could have picked: it is
    // taken as wide, tall and low as the largest of them.
    GlyphMetrics memoGlyph;
    // A glyph's lowest row sits VerticalOffset / 2 + Rows below the line top, halved as in
    // Finish's metrics. A glyph with VerticalOffset 6 and 20 rows reaches 23. Only rendered
    // text-size glyphs count; substitutes live apart in substitutes_.
    int memoExtent = 0;
    for (const auto& [key, glyph] : glyphCache_) {
      if (key.Size != GlyphSize::Text) continue;
      memoGlyph.Advance = std::max(memoGlyph.Advance, static_cast<int>(glyph.Advance));
      memoGlyph.Rows = std::max(memoGlyph.Rows, static_cast<int>(glyph.Rows));
      memoExtent = std::max(memoExtent, glyph.VerticalOffset / 2 + glyph.Rows);
    }
    // Offset places the tallest glyph so that it reaches the lowest extent: a largest extent of 23
    // and at most 22 rows give Offset 1.
    memoGlyph.Offset = memoExtent - memoGlyph.Rows;
    CompiledScene out;
    // Finish stores a block's bytes only when that block has no error at that point.
    for (BlockState& block : blocks) Finish(block, memoGlyph, out);
    // Runs after every block is finished; its errors still reach the output because they are
    // copied out only below.
    CheckBlockEntries(blocks);
    for (BlockState& block : blocks) {
      // Errors are copied here, after every pass, each tagged with the file name of its block.
      for (const SourceError& error : block.errors) {
        out.Errors.push_back({block.source->FileName, error.Position, error.Message});
      }
    }
    for (BlockState& block : blocks) {
      for (const SourceError& warning : block.warnings) {
        out.Warnings.push_back({block.source->FileName, warning.Position, warning.Message});
      }
    }
    // Within a block the passes append in pass order, not position order, so both lists are sorted
    // before they are returned.
    SortDiagnostics(out.Errors);
    SortDiagnostics(out.Warnings);
    // An error in any block drops every block, including blocks Finish had already stored.
    if (!out.Errors.empty()) out.Blocks.clear();
    return out;
  }

 private:
  // Each reference is checked on its own, so a missing block or track named twice is reported
  // twice, once at each place.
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

  // A run from a block's start that enters a block before any [stop] runs
  // that block's start at once. Where such entries lead back to a block
  // already entered, the scene would enter blocks without end and never show
  // a page. [resume] may enter block 0 (when nothing is saved yet) or any
  // block some [block N] enters and saves.
  void CheckBlockEntries(std::vector<BlockState>& blocks) {
    // Block number to its state; a block with no readable source has no entry here.
    std::map<int, BlockState*> byNumber;
    // [resume] can always reach block 0. Every block that some [block N] enters can be saved and
    // so resumed.
    std::set<int> resumable = {0};
    for (BlockState& block : blocks) {
      byNumber[block.source->Number] = &block;
      for (const Reference& reference : block.program.Blocks) {
        if (reference.Number != 0) resumable.insert(reference.Number);
      }
    }
    // The blocks a block's start enters before any [stop]: none without a start exit, every
    // resumable block for [resume], otherwise the one named block. Numbers with no source are
    // dropped, since they lead nowhere further and byNumber.at below needs each target present.
    const auto next = [&](const BlockState& block) {
      std::set<int> targets;
      const std::optional<StartExit>& exit = block.program.LeavesFromStart;
      if (!exit) return targets;
      if (exit->Resume) targets = resumable;
      if (!exit->Resume) targets.insert(exit->Number);
      std::erase_if(targets, [&](int number) { return byNumber.count(number) == 0; });
      return targets;
    };
    for (BlockState& block : blocks) {
      // Is this block's start among the starts its own exit leads to?
      std::set<int> seen;
      // Depth-first walk from this block over start exits. `seen` visits each block once, so the
      // walk ends even around cycles that leave this block out. With 1 → 2 → 1 and 3 → 1, the
      // walks from 1 and 2 find themselves, but the walk from 3 does not, so only blocks on a
      // cycle are reported.
      std::vector<int> open(1, block.source->Number);
      bool loops = false;
      std::vector<int> path;
      while (!open.empty() && !loops) {
        const int number = open.back();
        open.pop_back();
        for (int target : next(*byNumber.at(number))) {
          if (target == block.source->Number) loops = true;
          if (seen.insert(target).second) open.push_back(target);
        }
      }
      if (!loops) continue;
      // `loops` can only be set when this block's own start exit gave a target, so LeavesFromStart
      // is present here.
      const StartExit& exit = *block.program.LeavesFromStart;
      const std::string self = std::to_string(block.source->Number);
      // Three wordings: a [resume] loop, a block entering itself directly, and a cycle through
      // other blocks.
      if (exit.Resume) {
        block.errors.push_back(
            {exit.Position, "[resume] is reached from the start of block " + self +
                                " without a [stop], and the block it resumes can lead back here (block 0 "
                                "when nothing is saved yet): the scene would enter blocks without end; end "
                                "the page with [stop] first, or give the reader a choice"});
      } else if (exit.Number == block.source->Number) {
        block.errors.push_back({exit.Position, "[block " + self + "] at the start of block " + self +
                                                   " enters the same block again before any [stop]: the "
                                                   "scene would enter it without end"});
      } else {
        block.errors.push_back({exit.Position, "[block " + std::to_string(exit.Number) +
                                                   "] is reached from the start of block " + self +
                                                   " without a [stop], and block " +
                                                   std::to_string(exit.Number) +
                                                   " leads back here the same way: the scene would enter "
                                                   "blocks without end; end a page with [stop] first"});
      }
    }
  }

  // Stands in for a glyph the font could not draw, so that the layout can
  // still be checked: blank, as wide and tall as the size's em.
  GlyphSpec Substitute(GlyphSize size) const {
    // BytesPerRow is half the pixel count, matching the 2 * BytesPerRow width that Finish's
    // metrics report. At 16 pixels the result is 16 wide, 16 rows, 8 bytes a row, 128 zero bytes.
    const int pixels = glyphs_.PixelSize(size);
    GlyphSpec glyph;
    glyph.Advance = static_cast<uint8_t>(pixels);
    glyph.BytesPerRow = static_cast<uint8_t>(pixels / 2);
    glyph.Rows = static_cast<uint8_t>(pixels);
    glyph.Ink.assign(static_cast<size_t>(glyph.BytesPerRow) * glyph.Rows, 0);
    return glyph;
  }

  // Gives the rendered glyph when there is one, otherwise a substitute built once per key. Map
  // nodes do not move, so the returned reference stays valid while the compiler lives.
  const GlyphSpec& Drawn(GlyphKey key) {
    if (const auto it = glyphCache_.find(key); it != glyphCache_.end()) return it->second;
    return substitutes_.try_emplace(key, Substitute(key.Size)).first->second;
  }

  // Renders each key once per scene and caches any failure message. reportedIn_ reports a failing
  // key once per block: a missing character used ten times in one block gives one error, and one
  // more in each other block that uses it.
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
    // The provider leaves break flags alone; they are set here from the character.
    glyph.BreakFlags = BreakFlagsFor(key.Character);
    const uint32_t recordSize = GlyphRecordSize(glyph.BytesPerRow, glyph.Rows);
    // A glyph whose record outgrows a memo slot is treated like a render failure: cached, and
    // reported once per block.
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

  // Text glyphs and ruby bases use the text size; ruby readings use the ruby size. Results are
  // only cached here; Finish reads them back.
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

  // An empty file name stands for [clear]. Files load once per scene, and the pointer is into a
  // map, so it stays valid. A cached failure is reported again at every use, with no per-block
  // limit as for glyphs.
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
    if (const auto it = pictureFailures_.find(use.File); it != pictureFailures_.end()) {
      block.errors.push_back({use.Position, it->second});
      return nullptr;
    }
    PictureSpec picture;
    std::string error;
    if (!pictures_.Load(use.File, picture, error)) {
      pictureFailures_[use.File] = error;
      block.errors.push_back({use.Position, error});
      return nullptr;
    }
    return &pictureCache_.emplace(use.File, std::move(picture)).first->second;
  }

  void Finish(BlockState& block, GlyphMetrics memoGlyph, CompiledScene& out) {
    BlockProgram& program = block.program;
    // Goes through Drawn, so a glyph that failed still takes space in the layout as its
    // substitute.
    const MetricsLookup metrics = [this](GlyphKey key) {
      const GlyphSpec& glyph = Drawn(key);
      return GlyphMetrics{glyph.Advance, glyph.Rows, glyph.VerticalOffset / 2, 2 * glyph.BytesPerRow};
    };
    // Line breaking also receives the scene-wide memo glyph computed in Run.
    BreakLines(program, metrics, memoGlyph, block.errors, block.warnings);
    AnalysePages(program, block.errors);

    BlockAssets assets;
    assets.TextPixelSize = glyphs_.PixelSize(GlyphSize::Text);
    assets.RubyPixelSize = glyphs_.PixelSize(GlyphSize::Ruby);
    // assets.Pictures follows program.Pictures index for index. A picture that failed becomes an
    // empty PictureSpec, so the indexes stay aligned; its error was already recorded.
    for (const PictureUse& use : program.Pictures) {
      const PictureSpec* picture = Picture(use, block);
      assets.Pictures.push_back(picture ? *picture : PictureSpec{});
    }
    for (const Instruction& instruction : program.Code) {
      if (instruction.Kind != InstructionKind::Picture) continue;
      const PictureUse& use = program.Pictures[static_cast<size_t>(instruction.PictureIndex)];
      const PictureSpec& picture = assets.Pictures[static_cast<size_t>(instruction.PictureIndex)];
      // [clear] has nothing to place, so no edge check.
      if (use.File.empty()) continue;
      // The player clips a picture at every edge without a word; x and y
      // are never negative, so the right and bottom edges are the ones to check.
      const char* edge = instruction.X + picture.Width > PageWidth     ? "right"
                         : instruction.Y + picture.Height > PageHeight ? "bottom"
                                                                       : nullptr;
      if (edge != nullptr) {
        block.errors.push_back({instruction.Position,
                                "the picture " + use.File + " is " + std::to_string(picture.Width) + " x " +
                                    std::to_string(picture.Height) + " pixels: at x " +
                                    std::to_string(instruction.X) + ", y " + std::to_string(instruction.Y) +
                                    " it passes the page's " + edge + " edge (the page is " +
                                    std::to_string(PageWidth) + " x " + std::to_string(PageHeight) + ")"});
      }
    }
    // Each glyph once: copying its ink for every use of the character cost
    // an allocation a character.
    const auto use = [&](GlyphKey key) {
      // Each key is copied into the assets once per block however often it is used, with
      // substitutes for glyphs that failed.
      if (!assets.Glyphs.count(key)) assets.Glyphs.emplace(key, Drawn(key));
    };
    for (const Instruction& instruction : program.Code) {
      if (instruction.Kind == InstructionKind::Glyph) {
        use({instruction.Character, GlyphSize::Text});
      } else if (instruction.Kind == InstructionKind::Ruby) {
        for (char32_t c : instruction.Base) use({c, GlyphSize::Text});
        for (char32_t c : instruction.Reading) use({c, GlyphSize::Ruby});
      }
    }
    // Assembled even after mistakes, for its size: a block too large for the
    // player is one more thing to report.
    std::vector<uint8_t> bytes = AssembleBlock(program, assets, block.errors);
    // Errors from CheckBlockEntries arrive later; Run's final clear covers them.
    if (block.errors.empty()) out.Blocks[block.source->Number] = std::move(bytes);
  }

  const SceneSource& scene_;
  GlyphProvider& glyphs_;
  PictureProvider& pictures_;
  // Shared by all blocks: a glyph rendered for one block is reused by the rest.
  std::map<GlyphKey, GlyphSpec> glyphCache_;
  std::map<GlyphKey, std::string> glyphFailures_;
  // Pairs of (block, glyph key) already reported, which keeps a failing glyph to one error per
  // block.
  std::set<std::pair<const BlockSource*, GlyphKey>> reportedIn_;
  std::map<GlyphKey, GlyphSpec> substitutes_;
  std::map<std::string, PictureSpec> pictureCache_;
  std::map<std::string, std::string> pictureFailures_;
};

}  // namespace

// A fresh compiler runs once, so no cache carries over from one compile to the next.
CompiledScene CompileScene(const SceneSource& scene, GlyphProvider& glyphs, PictureProvider& pictures) {
  return SceneCompiler(scene, glyphs, pictures).Run();
}

}  // namespace washi::scene
