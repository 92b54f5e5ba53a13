// washi build SCENE_DIR -o GAME_DIR [--font FILE]: compiles a scene folder
// into a game folder.

#include "tools/compiler/build_command.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/compiler/glyph_rasteriser.h"
#include "tools/compiler/scene_compiler.h"
#include "tools/compiler/scene_files.h"

namespace washi {

namespace {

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
};

// Returns 0 to go on, else the exit status.
int ParseOptions(std::span<char*> args, BuildOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view word = args[i];
    if (word == "--help" || word == "-h") {
      std::fputs(kUsage, stdout);
      return -1;
    }
    if (word == "-o" || word == "--font") {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "washi build: %s needs a value\n%s", args[i], kUsage);
        return 2;
      }
      (word == "-o" ? options.game : options.font) = args[++i];
    } else if (word.starts_with("-") && word.size() > 1) {
      std::fprintf(stderr, "washi build: unknown option %s\n%s", args[i], kUsage);
      return 2;
    } else if (options.scene.empty()) {
      options.scene = word;
    } else {
      std::fprintf(stderr, "washi build: one scene folder at a time (%s is extra)\n%s", args[i], kUsage);
      return 2;
    }
  }
  if (options.scene.empty() || options.game.empty()) {
    std::fprintf(stderr, "washi build: %s\n%s", options.scene.empty() ? "no scene folder" : "no -o GAME_DIR",
                 kUsage);
    return 2;
  }
  return 0;
}

}  // namespace

int RunBuildCommand(std::span<char*> args) {
  BuildOptions options;
  if (const int status = ParseOptions(args, options); status != 0) return status < 0 ? 0 : status;

  std::vector<std::string> problems;
  scene::SceneFolder folder = scene::ReadSceneFolder(options.scene, problems);
  if (!problems.empty()) {
    for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  std::string error;
  if (options.font.empty()) {
    const std::optional<std::string> found = scene::FindJapaneseFont(error);
    if (!found) {
      std::fprintf(stderr, "washi build: %s\n", error.c_str());
      return 1;
    }
    options.font = *found;
  }
  const std::unique_ptr<scene::FontRasteriser> font = scene::FontRasteriser::Open(options.font, error);
  if (!font) {
    std::fprintf(stderr, "washi build: %s\n", error.c_str());
    return 1;
  }
  scene::ScenePictureFiles pictures(options.scene);
  const scene::CompiledScene compiled = scene::CompileScene(folder.Source, *font, pictures);
  if (!compiled.Errors.empty()) {
    for (const scene::Diagnostic& diagnostic : compiled.Errors)
      std::fprintf(stderr, "%s\n", diagnostic.Text().c_str());
    std::fprintf(stderr, "washi build: %zu error%s; nothing was written\n", compiled.Errors.size(),
                 compiled.Errors.size() == 1 ? "" : "s");
    return 1;
  }
  if (!scene::WriteGameFolder(options.game, compiled.Blocks, folder.TrackFiles, error)) {
    std::fprintf(stderr, "washi build: %s; nothing was written\n", error.c_str());
    return 1;
  }
  std::printf("washi build: %s: %zu block%s, %zu track%s\n", options.game.c_str(), compiled.Blocks.size(),
              compiled.Blocks.size() == 1 ? "" : "s", folder.TrackFiles.size(),
              folder.TrackFiles.size() == 1 ? "" : "s");
  return 0;
}

}  // namespace washi
