// washi build SCENE_DIR -o GAME_DIR [--font FILE]: compiles a scene folder
// into a game folder.

#include "tools/compiler/build_command.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_error.h"
#include "tools/compiler/glyph_rasteriser.h"
#include "tools/compiler/scene_compiler.h"
#include "tools/compiler/scene_files.h"

namespace washi {

namespace {

using cli::CommandError;
using cli::ExitStatus;
using cli::UsageError;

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

struct BuildOptions {
  std::string scene;
  std::string game;
  std::string font;
  bool help = false;
};

BuildOptions ParseOptions(std::span<char*> args) {
  BuildOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view word = args[i];
    if (word == "--help" || word == "-h") {
      options.help = true;
      return options;
    }
    if (word == "-o" || word == "--font") {
      if (i + 1 >= args.size()) throw UsageError(std::string(word) + " needs a value");
      (word == "-o" ? options.game : options.font) = args[++i];
    } else if (word.starts_with("-") && word.size() > 1) {
      throw UsageError("unknown option '" + std::string(word) + "'");
    } else if (options.scene.empty()) {
      options.scene = word;
    } else {
      throw UsageError("more than one SCENE_DIR: '" + options.scene + "' and '" + std::string(word) + "'");
    }
  }
  if (options.scene.empty()) throw UsageError("SCENE_DIR is missing");
  if (options.game.empty()) throw UsageError("-o GAME_DIR is missing");
  return options;
}

CommandError Failure(const std::string& message, std::vector<std::string> lines = {}) {
  return CommandError(ExitStatus::Failed, message, std::move(lines));
}

}  // namespace

void RunBuildCommand(std::span<char*> args) {
  BuildOptions options = ParseOptions(args);
  if (options.help) {
    std::fputs(kUsage, stdout);
    return;
  }

  std::vector<std::string> problems;
  scene::SceneFolder folder = scene::ReadSceneFolder(options.scene, problems);
  if (!problems.empty()) throw Failure("", std::move(problems));
  std::string error;
  if (options.font.empty()) {
    const std::optional<std::string> found = scene::FindJapaneseFont(error);
    if (!found) throw Failure(error);
    options.font = *found;
  }
  const std::unique_ptr<scene::FontRasteriser> font = scene::FontRasteriser::Open(options.font, error);
  if (!font) throw Failure(error);
  scene::ScenePictureFiles pictures(options.scene);
  const scene::CompiledScene compiled = scene::CompileScene(folder.Source, *font, pictures);
  if (!compiled.Errors.empty()) {
    std::vector<std::string> lines;
    for (const scene::Diagnostic& diagnostic : compiled.Errors) lines.push_back(diagnostic.Text());
    throw Failure(std::to_string(compiled.Errors.size()) +
                      (compiled.Errors.size() == 1 ? " error" : " errors") + "; nothing was written",
                  std::move(lines));
  }
  if (!scene::WriteGameFolder(options.game, compiled.Blocks, folder.TrackFiles, error)) {
    throw Failure(error + "; nothing was written");
  }
  std::printf("washi build: %s: %zu block%s, %zu track%s\n", options.game.c_str(), compiled.Blocks.size(),
              compiled.Blocks.size() == 1 ? "" : "s", folder.TrackFiles.size(),
              folder.TrackFiles.size() == 1 ? "" : "s");
}

}  // namespace washi
