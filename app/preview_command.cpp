// `washi preview SCENE_DIR`: the paper window over a scene folder that is
// rebuilt as it is edited.

#include "app/preview_command.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/play_options.h"
#include "app/player_window.h"
#include "app/preview_stepper.h"
#include "cli/command_error.h"
#include "cli/command_line.h"
#include "files/file_access.h"
#include "tools/compiler/glyph_rasteriser.h"

namespace washi {

namespace {

namespace fs = std::filesystem;
using cli::CommandError;
using cli::ExitStatus;

constexpr const char* kUsage =
    "usage: washi preview SCENE_DIR [--font FILE] [--scale N] [--shadow capture|live]\n"
    "  Builds the scene folder into a game folder of its own and plays it in the\n"
    "  paper window. Whenever a source, picture or track in the folder is saved,\n"
    "  it builds again: a good build restarts the scene at the start of the block\n"
    "  that changed, keeping the memo store; a failed one lists its errors in a\n"
    "  box while the last good build plays on.\n"
    "  --font FILE      the font for the glyphs (default: fontconfig's Japanese font)\n"
    "  --scale N        draw the window N times as large, 1 to 4 (default: WASHI_SCALE,\n"
    "                   else from the desktop's Xft.dpi: 2 from 144, 3 from 192)\n"
    "  --shadow HOW     capture or live, as for washi play\n"
    "\n"
    "In the window, F1 lists the keys; F11 shows the page full screen, and back.\n";

constexpr cli::OptionRule kOptions[] = {{"--font", "FILE"}, {"--scale", "N"}, {"--shadow", "HOW"}};

// Every failure here carries the failure status; `lines` lets a rebuild's error text travel as
// separate lines.
CommandError Failure(const std::string& message, std::vector<std::string> lines = {}) {
  return CommandError(ExitStatus::Failed, message, std::move(lines));
}

// The preview's game and save folders, private to this run and removed
// with it.
struct PrivateFolders {
  PrivateFolders() {
    std::string pattern = files::SystemTempDir() + "washi-preview-XXXXXX";
    // mkdtemp replaces the XXXXXX with a unique suffix and makes the folder for its owner only, so
    // concurrent previews get different folders.
    if (mkdtemp(pattern.data()) == nullptr) {
      throw Failure("cannot make a folder for the preview in " + files::SystemTempDir() + ": " +
                    files::LastErrorText());
    }
    root = pattern;
    // The save folder must exist before play, because the window is told it is Given rather than
    // made on the first save.
    fs::create_directory(root / "save");
  }
  ~PrivateFolders() {
    std::error_code ignored;
    // Removal errors are ignored, because a destructor must not throw.
    fs::remove_all(root, ignored);
  }
  fs::path root;
};

// The errors of a failed rebuild in one of the player's message boxes; it
// does not hold the form up, so the old scene plays on beneath it.
class MessageBoxErrors final : public preview::ErrorDisplay {
 public:
  explicit MessageBoxErrors(Platform& platform) : platform_(platform) {}
  void Show(const std::string& text) override {
    // Any earlier box is closed first, so only the newest rebuild's errors are on screen.
    Hide();
    box_ = platform_.OpenMessageBox(text);
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  void Hide() override {
    // box_ is -1 when no box is open; a box the reader has already closed is not closed a second
    // time.
    if (box_ >= 0 && platform_.MessageBoxOpen(box_)) platform_.CloseMessageBox(box_);
    box_ = -1;
  }

 private:
  Platform& platform_;
  int32_t box_ = -1;
};

// Splits on '\n' into lines without their endings: "a\nb\n" gives "a" and "b", with no empty last
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

void RunPreviewCommand(std::span<char*> args) {
  const cli::CommandLine line = cli::ParseCommandLine(args, {"SCENE_DIR", true, kOptions});
  if (line.help) {
    std::fputs(kUsage, stdout);
    return;
  }
  const std::string sceneDir = *line.operand;
  // Bad window options are told before the first build, not after it.
  const std::optional<int32_t> scale = AskedScale(line.Value("--scale"), std::getenv("WASHI_SCALE"));
  // ByCompositor is the default when --shadow is absent, as for play.
  const ShadowPath shadow = line.Value("--shadow") ? ParseShadow(*line.Value("--shadow")) : ShadowPath::ByCompositor;
  std::string fontFile = line.Value("--font").value_or("");
  std::string error;
  if (fontFile.empty()) {
    // On a failed lookup, `error` says why and fontFile stays empty, so Open is skipped.
    if (const std::optional<std::string> found = scene::FindJapaneseFont(error)) fontFile = *found;
  }
  std::unique_ptr<scene::FontRasteriser> font;
  if (!fontFile.empty()) font = scene::FontRasteriser::Open(fontFile, error);
  // Both a failed lookup and a font that cannot be opened leave `font` null, with `error` set by
  // whichever step failed.
  if (!font) throw Failure(error);

  // Declared before the watcher, the scene preview and the window, so it is destroyed after them
  // and the folders go only once nothing uses them.
  const PrivateFolders folders;
  const std::string gameDir = (folders.root / "game").string() + "/";
  const std::string saveDir = (folders.root / "save").string() + "/";
  // Watching starts before the first build, so that a save during it counts.
  std::unique_ptr<preview::FolderWatcher> watcher;
  try {
    watcher = std::make_unique<preview::FolderWatcher>(sceneDir);
  } catch (const std::exception& failure) {
    throw Failure(failure.what());
  }
  preview::ScenePreview scenePreview(sceneDir, gameDir, *font);
  const preview::RebuildOutcome first = scenePreview.Rebuild(0);
  // No earlier good build exists to keep playing, so a failed first build ends the run with its
  // errors as separate lines.
  if (!first.Built) throw Failure("", Lines(first.Errors));

  // The preview keeps the default turns a second. The save folder is Given because PrivateFolders
  // has already made it.
  RunPlayerWindow(PlayerWindowOptions{gameDir, saveDir, SaveFolder::Given, PlayerWindowOptions{}.TurnsPerSecond,
                                      scale, shadow},
                  [&](PlayerHost& host, Platform& window, const std::function<void(SceneEngine&)>& play) {
                    // The error boxes need the window, which exists only inside this callback, so
                    // they are made here.
                    MessageBoxErrors errors(window);
                    preview::PreviewStepper stepper(host, scenePreview, *watcher, errors);
                    play(stepper);
                  });
}

}  // namespace washi
