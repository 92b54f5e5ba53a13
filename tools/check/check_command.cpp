// washi check GAME_DIR|SCENE_DIR [--max-states N] [--events DIR] [--font FILE]

#include "tools/check/check_command.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_error.h"
#include "cli/command_line.h"
#include "files/file_access.h"
#include "files/file_error.h"
#include "files/game_folder.h"
#include "files/utf8_path.h"
#include "tools/check/game_check.h"
#include "tools/compiler/glyph_rasteriser.h"
#include "tools/compiler/scene_build.h"
#include "tools/compiler/scene_files.h"

namespace washi {

namespace {

using cli::CommandError;
using cli::ExitStatus;

constexpr const char* kUsage =
    "usage: washi check GAME_DIR|SCENE_DIR [--max-states N] [--events DIR] [--font FILE]\n"
    "  Plays the game along every path a reader can take (each choice, each\n"
    "  click and wait, the memo page's picks, a restart that resumes from the\n"
    "  save file) and reports dead ends, loops a reader cannot leave, blocks\n"
    "  and labels no path reaches, pages whose text or pictures leave the page\n"
    "  or overfill its tables, invalid opcodes and damaged data, tracks played\n"
    "  but missing, and tracks and pictures shipped but never used. Each\n"
    "  finding says the way to it. A scene folder is built first, into a\n"
    "  private temporary folder. Exits 1 when there are errors, 0 when there\n"
    "  are only warnings.\n"
    "  --max-states N  stop after N states (default 20000) and say the walk\n"
    "                  was not exhaustive\n"
    "  --events DIR    write, for each finding, the events file(s) that replay\n"
    "                  its way with washi render (finding-K.events, or\n"
    "                  finding-K.run-R.events for a way through a restart)\n"
    "  --font FILE     the font to build a scene folder's glyphs with\n";

// Each of these options takes one value, named by the second string.
constexpr cli::OptionRule kOptions[] = {{"--max-states", "N"}, {"--events", "DIR"}, {"--font", "FILE"}};

// The error_code overloads give false instead of throwing when a path is missing or cannot be
// read.
bool IsSceneFolder(const std::string& dir) {
  std::error_code error;
  return !std::filesystem::is_directory(files::Utf8Path(dir + "Block"), error) &&
         std::filesystem::is_regular_file(files::Utf8Path(dir + "block0.txt"), error);
}

// A folder only this user can enter, removed with everything in it when the
// check is done.
class PrivateFolder {
 public:
  PrivateFolder() {
    // mkdtemp replaces the Xs in place, so it needs the writable buffer of `pattern`; POSIX
    // creates the folder with owner-only permissions.
    std::string pattern = files::SystemTempDir() + "washi-check-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw CommandError(ExitStatus::Failed, "cannot make a temporary folder in " + files::SystemTempDir());
    }
    path_ = pattern + "/";
  }
  // Errors are ignored on removal, so the folder is removed even when the build or the check
  // throws.
  ~PrivateFolder() {
    std::error_code error;
    std::filesystem::remove_all(files::Utf8Path(path_), error);
  }
  // Copying is deleted, so two objects never remove the same folder.
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void BuildInto(const std::string& sceneDir, const std::string& gameDir, std::string fontFile) {
  std::string error;
  std::unique_ptr<scene::FontRasteriser> font;
  // Without --font, a Japanese font is searched for; if none is found or opening fails, font stays
  // null and `error` holds the reason.
  if (fontFile.empty()) {
    if (const std::optional<std::string> found = scene::FindJapaneseFont(error)) fontFile = *found;
  }
  if (!fontFile.empty()) font = scene::FontRasteriser::Open(fontFile, error);
  if (!font) throw CommandError(ExitStatus::Failed, "cannot build " + sceneDir, {error});
  const scene::SceneBuild build = scene::BuildSceneFolder(sceneDir, *font);
  if (!build.Errors.empty()) {
    throw CommandError(ExitStatus::Failed,
                       "cannot check " + sceneDir + ": it does not build (run washi build)",
                       scene::ErrorLines(build.Errors, 20));
  }
  // The built blocks and tracks are written as a game folder, which CheckGame then reads.
  if (!scene::WriteGameFolder(gameDir, build.Blocks, build.Tracks, error)) {
    throw CommandError(ExitStatus::Failed, error);
  }
}

void WriteText(const std::string& path, const std::string& text) {
  std::FILE* file = files::OpenCFile(path, "wb");
  if (!file) throw FileError(FileAction::Write, path, files::LastErrorText());
  // The write succeeds only when every byte was written and fclose succeeds, since buffered data
  // can still fail to reach the file at close.
  const bool wrote = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !wrote) throw FileError(FileAction::Write, path, files::LastErrorText());
}

void PrintReport(const check::CheckReport& report, const std::string& eventsDir) {
  // `number` counts every finding, so each events file name matches the finding's place in the
  // printed order.
  size_t errors = 0, warnings = 0, number = 0;
  for (const check::Finding& finding : report.findings) {
    ++number;
    const bool error = finding.severity == check::Severity::Error;
    (error ? errors : warnings) += 1;
    std::printf("%s: %s: %s\n", error ? "error" : "warning", check::KindName(finding.kind),
                finding.text.c_str());
    // A finding with a negative state has no way, so it gets no way line and no events files.
    if (finding.state < 0) continue;
    std::printf("  way: %s\n", check::WayText(*report.walk, finding).c_str());
    if (eventsDir.empty()) continue;
    const std::vector<std::string> runs = check::EventsFiles(*report.walk, finding);
    for (size_t run = 0; run < runs.size(); ++run) {
      std::string name = "finding-" + std::to_string(number);
      // A suffix is added only when there is more than one run: finding 3 with two runs writes
      // finding-3.run-1.events and finding-3.run-2.events.
      if (runs.size() > 1) name += ".run-" + std::to_string(run + 1);
      name += ".events";
      WriteText(eventsDir + name, runs[run]);
      std::printf("  replay: %s%s\n", eventsDir.c_str(), name.c_str());
    }
  }
  const check::CheckSummary& summary = report.summary;
  // Each count picks its own plural ending.
  std::printf(
      "washi check: %zu page%s reached, %zu path%s walked between %zu states, %zu of %zu block%s entered, "
      "%zu "
      "ending%s; %zu error%s, %zu warning%s; %.2f s\n",
      summary.pages, summary.pages == 1 ? "" : "s", summary.moves, summary.moves == 1 ? "" : "s",
      summary.states, summary.blocksEntered, summary.blocksShipped, summary.blocksShipped == 1 ? "" : "s",
      summary.endings, summary.endings == 1 ? "" : "s", errors, errors == 1 ? "" : "s", warnings,
      warnings == 1 ? "" : "s", summary.seconds);
  // The warning repeats the state count at which the walk stopped.
  if (!report.exhaustive) {
    std::printf(
        "washi check: not exhaustive: the walk stopped at %zu states (--max-states); paths beyond them, "
        "loops, "
        "and what no path uses were not checked\n",
        summary.states);
  }
}

}  // namespace

void RunCheckCommand(std::span<char*> args) {
  // The operand is required, and --help returns after printing the usage.
  const cli::CommandLine line = cli::ParseCommandLine(args, {"GAME_DIR|SCENE_DIR", true, kOptions});
  if (line.help) {
    std::fputs(kUsage, stdout);
    return;
  }
  check::CheckOptions options;
  if (const std::optional<std::string> max = line.Value("--max-states")) {
    // The value is bounded by WholeNumber, and zero is rejected on its own.
    options.maxStates = cli::WholeNumber("--max-states", *max, 100000000);
    if (options.maxStates == 0) throw cli::UsageError("--max-states must be at least 1");
  }
  std::string eventsDir = line.Value("--events").value_or("");
  if (!eventsDir.empty()) {
    // The trailing separator lets PrintReport append file names directly.
    eventsDir = files::WithTrailingSeparator(eventsDir);
    std::error_code error;
    std::filesystem::create_directories(files::Utf8Path(eventsDir), error);
    // The folder is checked after creating it, because create_directories also reports no creation
    // for an existing folder, and the path may be a file.
    if (error || !files::IsDirectory(eventsDir)) {
      throw CommandError(ExitStatus::Failed, "cannot make the folder " + eventsDir);
    }
  }
  const std::string dir = files::WithTrailingSeparator(*line.operand);
  if (!files::IsDirectory(dir)) throw CommandError(ExitStatus::BadUsage, dir + " is not a folder");

  // The optional keeps the temporary folder alive until this function returns, after CheckGame and
  // the report have used it.
  std::optional<PrivateFolder> built;
  std::string gameDir = dir;
  if (IsSceneFolder(dir)) {
    built.emplace();
    gameDir = built->Path() + "game/";
    BuildInto(dir, gameDir, line.Value("--font").value_or(""));
  } else if (const std::string note = files::NotAGameNote(dir); !note.empty()) {
    throw CommandError(ExitStatus::Failed, note);
  }

  const check::CheckReport report = check::CheckGame(gameDir, options);
  PrintReport(report, eventsDir);
  // stdout is flushed before the throw, so the whole report comes before any error output.
  std::fflush(stdout);
  // The message is empty because the report is already printed; with warnings only, the function
  // returns normally and the exit status is 0.
  if (report.HasErrors()) throw CommandError(ExitStatus::Failed, "");
}

}  // namespace washi
