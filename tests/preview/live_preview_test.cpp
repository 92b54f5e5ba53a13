// The live preview on a real scene folder: a saved edit is played from the
// start of the block that changed, a broken edit shows its errors while the
// old scene plays on, and a fix takes the errors away.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/page_buttons.h"
#include "files/file_host.h"
#include "files/save_file.h"
#include "format/byte_order.h"
#include "format/page.h"
#include "format/save_file_image.h"
#include "app/preview_stepper.h"
#include "tools/compiler/glyph_rasteriser.h"

namespace washi::preview {
namespace {

namespace fs = std::filesystem;

class RecordedErrors final : public ErrorDisplay {
 public:
  void Show(const std::string& text) override { shown = text; }
  void Hide() override { shown.clear(); }
  std::string shown;
};

// A host that plays from the preview's game folder and records the tracks.
class PreviewHost final : public FileHost {
 public:
  using FileHost::FileHost;
  void PlayTrack(uint8_t track) override { tracks.push_back(track); }
  void LoopTrack(uint8_t track) override { tracks.push_back(track); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ReportDiagnostic(const std::string& text) override { messages.push_back(text); }
  std::vector<int> tracks;
  std::vector<std::string> messages;
};

class LivePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "washi-preview-test-XXXXXX").string();
    root = mkdtemp(pattern.data());
    scene = root / "scene";
    fs::create_directories(scene);
    fs::create_directories(root / "save");
    Save("block0.txt", "あいう\n[stop]\n[block 1]\n");
    Save("block1.txt", "かき\n");
    std::string error;
    const std::optional<std::string> fontFile = scene::FindJapaneseFont(error);
    ASSERT_TRUE(fontFile) << error;
    font = scene::FontRasteriser::Open(*fontFile, error);
    ASSERT_TRUE(font) << error;
    preview = std::make_unique<ScenePreview>(scene.string(), (root / "game").string(), *font);
    ASSERT_TRUE(preview->Rebuild(0).Built);
    watcher = std::make_unique<FolderWatcher>(scene.string());
    host = std::make_unique<PreviewHost>((root / "game").string(), (root / "save").string());
    stepper = std::make_unique<PreviewStepper>(*host, *preview, *watcher, errors);
    stepper->InitEngine(frame.data(), +1);
  }
  void TearDown() override { fs::remove_all(root); }

  void Save(const std::string& name, const std::string& text) {
    std::ofstream(scene / name, std::ios::binary) << text;
  }

  // Plays `turns` frames of 16 ms with the pointer away from the text.
  void Play(int turns, uint8_t press = 0) {
    for (int turn = 0; turn < turns; ++turn) {
      uint8_t buttons = turn == 0 ? press : 0;
      tick += 16;
      stepper->StepFrame(600, 340, buttons, tick);
    }
  }

  uint32_t GlyphsShown() const { return stepper->engine().Render.RunCount; }

  fs::path root;
  fs::path scene;
  std::unique_ptr<scene::FontRasteriser> font;
  std::unique_ptr<ScenePreview> preview;
  std::unique_ptr<FolderWatcher> watcher;
  std::unique_ptr<PreviewHost> host;
  RecordedErrors errors;
  std::unique_ptr<PreviewStepper> stepper;
  std::vector<uint8_t> frame = std::vector<uint8_t>(PageWidth * PageHeight * 3, 255);
  uint32_t tick = 1000;
};

TEST_F(LivePreviewTest, AnEditedLineIsPlayedWithinHalfASecond) {
  Play(120);
  ASSERT_EQ(GlyphsShown(), 3u);
  Save("block0.txt", "あいうえお\n[stop]\n[block 1]\n");
  // 30 frames of 16 ms: the rebuild comes within the half second.
  Play(30);
  Play(120);
  EXPECT_EQ(GlyphsShown(), 5u);
  EXPECT_EQ(stepper->engine().LoadedBlock, 0);
  EXPECT_TRUE(errors.shown.empty());
}

TEST_F(LivePreviewTest, ABrokenLineShowsItsErrorAndTheOldScenePlaysOn) {
  Play(120);
  const std::vector<uint8_t> before = frame;
  Save("block0.txt", "あいう\n[stopp]\n[block 1]\n");
  Play(60);
  // Every mistake, each with its file, line and column, and the count.
  EXPECT_NE(errors.shown.find("block0.txt:2:1: unknown command [stopp]"), std::string::npos) << errors.shown;
  EXPECT_NE(errors.shown.find("block0.txt:3:1: "), std::string::npos) << errors.shown;
  EXPECT_NE(errors.shown.find("2 errors; nothing was written"), std::string::npos) << errors.shown;
  EXPECT_EQ(GlyphsShown(), 3u);
  EXPECT_EQ(frame, before) << "the old text stays on the page";
  // The old scene still answers: a click goes on to block 1.
  Play(120, ButtonLeft);
  EXPECT_EQ(stepper->engine().LoadedBlock, 1);

  // The fix takes the box away and plays the new text.
  Save("block0.txt", "あいうえ\n[stop]\n[block 1]\n");
  Play(150);
  EXPECT_TRUE(errors.shown.empty()) << errors.shown;
}

TEST_F(LivePreviewTest, TheSceneRestartsAtTheBlockThatChanged) {
  Play(120);
  ASSERT_EQ(stepper->engine().LoadedBlock, 0);
  Save("block1.txt", "かきくけ\n");
  Play(150);
  EXPECT_EQ(stepper->engine().LoadedBlock, 1);
  EXPECT_EQ(GlyphsShown(), 4u);
  // The old scene's music ends with it.
  ASSERT_FALSE(host->tracks.empty());
  EXPECT_EQ(host->tracks.back(), 0);
}

TEST_F(LivePreviewTest, TheMemoStoreIsCarriedAcrossARestart) {
  // Two memos on page A, from an earlier session.
  uint8_t memos[MemoStoreSize] = {};
  WriteLe32(memos + MemoHeaderCountA, 2);
  WriteLe32(memos + MemoHeaderIndex, 2);
  files::WriteSaveFile(host->TempDir(), memos);
  stepper->InitEngine(frame.data(), +1);
  ASSERT_EQ(stepper->engine().MemoCountA, 2u);
  // Only what the scene holds now may carry over: the file it started from
  // is gone.
  fs::remove(files::SaveFilePath(host->TempDir()));

  Play(120);
  Save("block0.txt", "あいうえお\n[stop]\n[block 1]\n");
  Play(150);
  ASSERT_EQ(GlyphsShown(), 5u) << "restarted";
  EXPECT_EQ(stepper->engine().MemoCountA, 2u);
  EXPECT_EQ(stepper->engine().MemoIndex, 2u);
}

TEST_F(LivePreviewTest, FilesThatAreNotTheScenesAreLeftAlone) {
  Play(120);
  Save("notes.md", "to do");
  Save(".block0.txt.swp", "swap");
  Play(60);
  EXPECT_EQ(GlyphsShown(), 3u);
  EXPECT_TRUE(host->tracks.empty()) << "no restart";
}

}  // namespace
}  // namespace washi::preview
