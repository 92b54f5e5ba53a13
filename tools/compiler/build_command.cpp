// washi build SCENE_DIR -o GAME_DIR [--font FILE]: compiles a scene folder
// into a game folder.

#include "tools/compiler/build_command.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_error.h"
#include "cli/command_line.h"
#include "tools/compiler/glyph_rasteriser.h"
#include "tools/compiler/scene_compiler.h"
#include "tools/compiler/scene_files.h"

namespace washi {

namespace {

using cli::CommandError;
using cli::ExitStatus;

constexpr const char* kUsage =
    "usage: washi build SCENE_DIR -o GAME_DIR [--font FILE]\n"
    "  Compiles the scene folder (block<N>.txt sources, PNG pictures, track<N>.wav\n"
    "  tracks) into a game folder that washi play and washi render run:\n"
    "  GAME_DIR/Block/DIV<n>/Block<m>.dat and GAME_DIR/CD/Track<n>.wav.\n"
    "  The game is written into a new folder and replaces GAME_DIR only when the\n"
    "  whole build has succeeded. How to write scenes: docs/scene-format.md.\n"
    "  -o GAME_DIR    the game folder to make or replace\n"
    "  --font FILE    the font to draw glyphs with (default: the Japanese font\n"
    "                 fontconfig prefers)\n";

constexpr cli::OptionRule kOptions[] = {{"-o", "GAME_DIR", true}, {"--font", "FILE"}};

CommandError Failure(const std::string& message, std::vector<std::string> lines = {}) {
  return CommandError(ExitStatus::Failed, message, std::move(lines));
}

}  // namespace

void RunBuildCommand(std::span<char*> args) {
  const cli::CommandLine line = cli::ParseCommandLine(args, {"SCENE_DIR", true, kOptions});
  if (line.help) {
    std::fputs(kUsage, stdout);
    return;
  }
  const std::string sceneDir = *line.operand;
  const std::string gameDir = *line.Value("-o");
  std::string fontFile = line.Value("--font").value_or("");

  std::vector<std::string> problems;
  scene::SceneFolder folder = scene::ReadSceneFolder(sceneDir, problems);
  if (!problems.empty()) throw Failure("", std::move(problems));
  std::string error;
  if (fontFile.empty()) {
    const std::optional<std::string> found = scene::FindJapaneseFont(error);
    if (!found) throw Failure(error);
    fontFile = *found;
  }
  const std::unique_ptr<scene::FontRasteriser> font = scene::FontRasteriser::Open(fontFile, error);
  if (!font) throw Failure(error);
  scene::ScenePictureFiles pictures(sceneDir);
  const scene::CompiledScene compiled = scene::CompileScene(folder.Source, *font, pictures);
  if (!compiled.Errors.empty()) {
    std::vector<std::string> lines;
    for (const scene::Diagnostic& diagnostic : compiled.Errors) lines.push_back(diagnostic.Text());
    throw Failure(std::to_string(compiled.Errors.size()) +
                      (compiled.Errors.size() == 1 ? " error" : " errors") + "; nothing was written",
                  std::move(lines));
  }
  if (!scene::WriteGameFolder(gameDir, compiled.Blocks, folder.TrackFiles, error)) {
    throw Failure(error + "; nothing was written");
  }
  std::printf("washi build: %s: %zu block%s, %zu track%s\n", gameDir.c_str(), compiled.Blocks.size(),
              compiled.Blocks.size() == 1 ? "" : "s", folder.TrackFiles.size(),
              folder.TrackFiles.size() == 1 ? "" : "s");
}

}  // namespace washi
