// washi build SCENE_DIR -o GAME_DIR [--font FILE]: compiles a scene folder
// into a game folder.

#include "tools/compiler/build_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_error.h"
#include "cli/command_line.h"
#include "files/file_access.h"
#include "tools/check/game_check.h"
#include "tools/compiler/glyph_rasteriser.h"
#include "tools/compiler/scene_build.h"
#include "tools/compiler/scene_files.h"

namespace washi {

namespace {

using cli::CommandError;
using cli::ExitStatus;

// Printed unchanged for help; options added to kOptions must be described here as well.
constexpr const char* kUsage =
    "usage: washi build SCENE_DIR -o GAME_DIR [--font FILE] [--no-check]\n"
    "  Compiles the scene folder (block<N>.txt sources; PNG, JPEG, WebP and SVG\n"
    "  pictures; track<N> files in WAV, FLAC, Ogg Vorbis, Opus or MP3) into a game\n"
    "  folder that washi play and washi render run:\n"
    "  GAME_DIR/Block/DIV<n>/Block<m>.dat and GAME_DIR/CD/Track<n>.wav.\n"
    "  The game is written into a new folder and replaces GAME_DIR only when the\n"
    "  whole build has succeeded. How to write scenes: washi help scene-format.\n"
    "  -o GAME_DIR    the game folder to make or replace\n"
    "  --font FILE    the font to draw glyphs with (default: the Japanese font\n"
    "                 fontconfig prefers)\n"
    "  --no-check     skip the quick check of the built game (blocks no block\n"
    "                 enters, dead ends on the way through the first choices);\n"
    "                 washi check GAME_DIR walks every path\n";

// The -o value is dereferenced below without a check, so the parser must reject a command line
// that lacks it.
constexpr cli::OptionRule kOptions[] = {{"-o", "GAME_DIR", true}, {"--font", "FILE"}, {"--no-check", ""}};

// Enough to work through in one sitting; the count says how many remain.
constexpr size_t kShownErrors = 50;

// Every build failure uses ExitStatus::Failed; only a missing or non-folder scene path uses
// BadUsage.
CommandError Failure(const std::string& message, std::vector<std::string> lines = {}) {
  return CommandError(ExitStatus::Failed, message, std::move(lines));
}

// The part of washi check that takes no time: what a reader meets on the
// way through the first choice of every page, and blocks nothing enters.
void QuickCheck(const std::string& gameDir) {
  check::CheckOptions options;
  options.quick = true;
  // Each finding is printed to stdout, and a finding with a non-negative state also shows the way
  // through the game that leads to it.
  const check::CheckReport report = check::CheckGame(gameDir, options);
  for (const check::Finding& finding : report.findings) {
    const bool error = finding.severity == check::Severity::Error;
    std::printf("washi build: %s: %s: %s\n", error ? "error" : "warning", check::KindName(finding.kind),
                finding.text.c_str());
    if (finding.state >= 0) std::printf("  way: %s\n", check::WayText(*report.walk, finding).c_str());
  }
  std::fflush(stdout);
  // Warnings alone let the build succeed. Errors fail the command even though the game folder has
  // already been written.
  if (report.HasErrors()) {
    throw Failure("the game was written to " + gameDir +
                  " but a reader meets the errors above; washi check " + gameDir + " walks every path");
  }
}

}  // namespace

// The steps run in order: scene folder check, font, build, then writing the game folder only when
// the build has no errors, and the quick check last.
void RunBuildCommand(std::span<char*> args) {
  const cli::CommandLine line = cli::ParseCommandLine(args, {"SCENE_DIR", true, kOptions});
  if (line.help) {
    std::fputs(kUsage, stdout);
    return;
  }
  const std::string sceneDir = *line.operand;
  const std::string gameDir = *line.Value("-o");
  std::error_code code;
  if (!std::filesystem::is_directory(sceneDir, code)) {
    // Nothing to build: the same status as a wrong command line.
    throw CommandError(ExitStatus::BadUsage, std::filesystem::exists(sceneDir, code)
                                                 ? sceneDir + " is not a folder; name the scene folder"
                                                 : "no such scene folder: " + sceneDir);
  }
  std::string fontFile = line.Value("--font").value_or("");

  std::string error;
  std::unique_ptr<scene::FontRasteriser> font;
  // With no --font given, fontconfig's preferred Japanese font is used; when none is found, error
  // holds the message.
  if (fontFile.empty()) {
    if (const std::optional<std::string> found = scene::FindJapaneseFont(error)) fontFile = *found;
  }
  if (!fontFile.empty()) font = scene::FontRasteriser::Open(fontFile, error);
  // font is null both when no font was found and when opening it failed; either way the single
  // message in error is shown.
  if (!font) {
    // Without glyphs nothing can be laid out; the font is the one mistake to fix first.
    throw Failure(scene::FailureSummary(1), {error});
  }
  const scene::SceneBuild build = scene::BuildSceneFolder(sceneDir, *font);
  // Notes and warnings are printed before errors are checked, so they appear even when the build
  // fails.
  for (const std::string& note : build.Notes) std::printf("washi build: %s\n", note.c_str());
  std::fflush(stdout);
  for (const scene::Diagnostic& warning : build.Warnings)
    std::fprintf(stderr, "%s\n", scene::WarningLine(warning).c_str());
  if (!build.Errors.empty()) {
    // At most kShownErrors errors are listed, while the summary is given the full count.
    throw Failure(scene::FailureSummary(build.Errors.size()), scene::ErrorLines(build.Errors, kShownErrors));
  }
  if (!scene::WriteGameFolder(gameDir, build.Blocks, build.Tracks, error)) {
    throw Failure(scene::FailureSummary(1), {error});
  }
  // The plural s is dropped only for exactly one block or one track.
  std::printf("washi build: %s: %zu block%s, %zu track%s\n", gameDir.c_str(), build.Blocks.size(),
              build.Blocks.size() == 1 ? "" : "s", build.Tracks.size(), build.Tracks.size() == 1 ? "" : "s");
  if (!line.Has("--no-check")) QuickCheck(files::WithTrailingSeparator(gameDir));
}

}  // namespace washi
