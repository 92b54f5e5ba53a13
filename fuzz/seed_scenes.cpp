#include "fuzz/seed_scenes.h"

#include <array>
#include <memory>

#include "engine/engine.h"
#include "engine/resume_point.h"
#include "format/save_file_image.h"
#include "testing/memory_host.h"
#include "tools/blockwriter/block_writer.h"

namespace washi::fuzz {

namespace {

constexpr uint8_t MayNotEndLine = 2;
constexpr uint8_t MayNotStartLine = 1;

// Ends the pending text as a line of its own and stops the page there.
void EndPage(BlockWriter& writer) {
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
}

// A picture of `width` x `height` pixels whose colour index at (x, y) is
// `colourAt(x, y)`, with three inks: grey, red only and green only.
template <typename ColourAt>
PictureSpec MakePicture(int16_t width, int16_t height, ColourAt colourAt) {
  PictureSpec picture;
  picture.Width = width;
  picture.Height = height;
  picture.Palette[1] = 0x7FFF;
  picture.Palette[2] = 0x001F;
  picture.Palette[3] = 0x03E0;
  std::vector<uint8_t> indices;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) indices.push_back(colourAt(x, y));
  }
  picture.Runs = EncodePictureRuns(indices);
  return picture;
}

}  // namespace

std::vector<uint8_t> TextScene() {
  BlockWriter writer;
  const auto plain = writer.Glyph(SolidGlyph(16, 14, 16));
  const auto opening = writer.Glyph(SolidGlyph(16, 8, 16, 12, MayNotEndLine));
  const auto closing = writer.Glyph(SolidGlyph(16, 8, 16, 12, MayNotStartLine));
  const auto ruby = writer.Glyph(SolidGlyph(9, 8, 9, 10));
  const auto tall = writer.Glyph(SolidGlyph(20, 18, 24, 15, 0, 6));

  // Flowing text that wraps, with marks the break rule carries over.
  for (int i = 0; i < 40; ++i) {
    writer.GlyphRef(i % 7 == 3 ? opening : i % 7 == 4 ? closing : plain);
    if (i % 9 == 8) writer.Op(OpSpace);
  }
  const std::array<BlockWriter::Label, 3> reading = {ruby, ruby, ruby};
  const std::array<BlockWriter::Label, 2> base = {plain, plain};
  writer.RubyText(reading);
  writer.RubyBase(base);
  writer.Op(OpNop);
  writer.GlyphRef(tall);
  EndPage(writer);

  // Every alignment, then an empty line and a glyph alone on its line.
  const Opcode alignments[] = {OpAlignJustify, OpAlignCentre, OpAlignRight, OpAlignLeft};
  for (const Opcode alignment : alignments) {
    for (int i = 0; i < 3; ++i) writer.GlyphRef(plain);
    writer.Op(alignment);
  }
  writer.Op(OpAlignLeft);
  writer.Op(OpNop);
  writer.GlyphRef(plain);
  EndPage(writer);

  // A timed page: a click goes to the target, otherwise the wait runs out.
  const auto target = writer.NewLabel();
  writer.ClickTarget(target);
  writer.Wait(300);
  writer.Op(OpModeTimed);
  writer.GlyphRef(plain);
  writer.Op(OpAlignCentre);
  writer.Op(OpStop);
  writer.Bind(target);
  writer.Op(OpModeNormal);
  writer.Op(OpResetTimer);
  writer.Wait(200);
  writer.GlyphRef(plain);
  EndPage(writer);
  writer.Op(OpModeStill);
  writer.GlyphRef(plain);
  writer.Op(OpAlignRight);
  writer.Op(OpStop);
  return writer.Finish();
}

std::vector<uint8_t> ChoiceScene() {
  BlockWriter writer;
  const auto plain = writer.Glyph(SolidGlyph(16, 14, 16));
  const auto top = writer.NewLabel();
  const std::array<BlockWriter::Label, 3> answers = {writer.NewLabel(), writer.NewLabel(), writer.NewLabel()};

  writer.Bind(top);
  for (int i = 0; i < 4; ++i) writer.GlyphRef(plain);
  writer.Op(OpAlignLeft);
  for (uint8_t choice = 0; choice < answers.size(); ++choice) {
    writer.SetGroup(choice);  // the label takes the next group: 1, 2, 3
    writer.Choice(answers[choice]);
    writer.GlyphRef(plain);
    writer.GlyphRef(plain);
    writer.SetGroup(0);
    writer.Op(OpAlignLeft);
  }
  writer.Op(OpStop);

  writer.Bind(answers[0]);
  writer.GlyphRef(plain);
  EndPage(writer);
  writer.Jump(top);

  writer.Bind(answers[1]);
  writer.GlyphRef(plain);
  EndPage(writer);
  writer.ChangeBlock(1);

  writer.Bind(answers[2]);
  writer.GlyphRef(plain);
  EndPage(writer);
  writer.Op(OpModeStill);
  writer.GlyphRef(plain);
  EndPage(writer);
  return writer.Finish();
}

std::vector<uint8_t> PictureScene() {
  BlockWriter writer;
  const auto plain = writer.Glyph(SolidGlyph(16, 14, 16));
  const auto small =
      writer.Picture(MakePicture(24, 12, [](int x, int y) { return static_cast<uint8_t>((x / 4 + y) % 4); }));
  // Mostly transparent: its long empty runs cross from one row into the next.
  const auto sparse = writer.Picture(
      MakePicture(300, 3, [](int x, int y) { return static_cast<uint8_t>(x == 299 - y ? 2 : 0); }));

  writer.LayerLimit(128);
  writer.ShowPicture(small, 100, 50, 16, 0);
  writer.ShowPicture(sparse, 300, 200, 32, 1);
  writer.ShowPicture(small, 10, 345, 8, 2);  // runs off the page's bottom
  writer.ShowPicture(sparse, 0, 0, 4, 3);
  writer.PlayTrack(3);
  writer.LoopTrack(7);
  writer.GlyphRef(plain);
  EndPage(writer);

  writer.ShowPicture(sparse, 50, 60, 0, 0);  // a step of 0 freezes both pictures
  writer.ShowPicture(small, 600, 300, 64, 3);
  writer.PlayTrack(0);
  EndPage(writer);
  writer.ChangeBlock(0);
  return writer.Finish();
}

std::vector<uint8_t> MemoScene() {
  BlockWriter writer;
  const auto pageA = writer.Glyph(SolidGlyph(16, 14, 16, 15));
  const auto pageB = writer.Glyph(SolidGlyph(16, 14, 16, 13));
  const auto erase = writer.Glyph(SolidGlyph(16, 14, 16, 11));
  const auto pick = writer.Glyph(SolidGlyph(16, 12, 14, 9, MayNotStartLine));
  const auto other = writer.Glyph(SolidGlyph(20, 18, 12, 7));
  // 6 + 36 x 14 = 510 bytes: as large as a memo slot holds.
  const auto large = writer.Glyph(SolidGlyph(72, 72, 14, 5));
  const auto resume = writer.NewLabel();

  writer.Op(OpModeMemo);
  writer.SetGroup(13);
  writer.GlyphRef(pageA);
  writer.SetGroup(14);
  writer.GlyphRef(pageB);
  writer.SetGroup(12);
  writer.GlyphRef(erase);
  writer.Op(OpAlignLeft);

  // The stored memos can themselves be picked again.
  writer.SetGroup(17);
  writer.Op(OpMemoPageA);
  writer.Op(OpAlignLeft);
  writer.SetGroup(16);
  writer.Op(OpMemoPageB);
  writer.Op(OpAlignLeft);

  writer.SetGroup(17);
  for (const auto glyph : {pick, other, large, pick}) writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);

  writer.SetGroup(0);
  writer.Op(OpSaveMemos);
  writer.Choice(resume);
  writer.GlyphRef(pageA);
  EndPage(writer);

  writer.Bind(resume);
  writer.Op(OpResumeBlock);
  return writer.Finish();
}

std::vector<SeedBlock> SeedBlocks() {
  return {{"text.dat", TextScene()},
          {"choices.dat", ChoiceScene()},
          {"pictures.dat", PictureScene()},
          {"memo.dat", MemoScene()}};
}

std::vector<uint8_t> SeedSaveFile() {
  // Two glyph records at known offsets, stored the way clicks store them.
  BlockWriter writer;
  const Position first = writer.Offset();
  writer.Glyph(SolidGlyph(16, 14, 16, 15));
  const Position second = writer.Offset();
  writer.Glyph(SolidGlyph(20, 18, 12, 7, MayNotStartLine));
  writer.Op(OpHalt);

  MemoryHost host;
  host.AddBlock(0, writer.Finish());
  auto engine = std::make_unique<Engine>(host);
  std::vector<uint8_t> frame(static_cast<size_t>(PageWidth) * PageHeight * 3);
  InitEngine(*engine, frame.data(), +1);
  StoreMemo(*engine, first);
  StoreMemo(*engine, second);
  SelectMemoPage(*engine, MemoPage::B);
  StoreMemo(*engine, second);
  engine->BlockNumber = 1;
  SaveMemos(*engine);

  uint8_t memoData[MemoStoreSize];
  std::copy(host.saveData->begin(), host.saveData->end(), memoData);
  const SaveFileImage image = BuildSaveFileImage(memoData);
  return {image.begin(), image.end()};
}

std::vector<uint8_t> ResumeGameBlock(uint16_t block) {
  switch (block) {
    case 0:
      return ChoiceScene();
    case 1:
      return PictureScene();
    case 2:
      return TextScene();
    default:
      return MemoScene();
  }
}

std::vector<SeedBlock> SeedResumePoints() {
  std::vector<SeedBlock> points;
  for (uint16_t block = 0; block < ResumeGameBlocks; ++block) {
    MemoryHost host;
    for (uint16_t n = 0; n < ResumeGameBlocks; ++n) host.AddBlock(n, ResumeGameBlock(n));
    auto engine = std::make_unique<Engine>(host);
    std::vector<uint8_t> frame(static_cast<size_t>(PageWidth) * PageHeight * 3);
    InitEngine(*engine, frame.data(), +1);
    // Into the block as a block change would enter it.
    LoadBlock(*engine, block);
    uint32_t tick = 1000;
    for (int turn = 0; turn < 40; ++turn) {
      // A click every ten turns, on the first glyph laid out.
      uint8_t buttons = turn % 10 == 0 ? 2 : 0;
      const LayoutItem& first = engine->LayoutList[0];
      const int16_t x = static_cast<int16_t>(first.HitX == UnplacedHit ? 300 : first.HitX);
      const int16_t y = static_cast<int16_t>(first.HitY == UnplacedHit ? 200 : first.HitY);
      StepFrame(*engine, x, y, buttons, tick);
      tick += 16;
      if (turn == 3 || turn == 27) {
        points.push_back({"block" + std::to_string(block) + "-turn" + std::to_string(turn) + ".wrp",
                          EncodeResumePoint(TakeResumePoint(*engine))});
      }
    }
  }
  return points;
}

}  // namespace washi::fuzz
