// Every command: the player, the tools that make scenes and the headless
// runner.

#include <filesystem>

#include "app/scene_tools.h"
#include "app/subcommands.h"
#include "shell/play_command.h"
#include "tools/compiler/new_command.h"
#include "tools/dump/dump_command.h"
#include "tools/export/export_command.h"
#include "tools/render/render_command.h"

namespace washi::app {

namespace {

// An export packs this very program, and the Windows player that an
// installation (or the build) keeps beside the scene tools.
void RunExport(std::span<char*> args) {
  const std::string self = washi::ThisExecutable();
  const std::filesystem::path helpers = std::filesystem::path(washi::SceneToolsPath(self)).parent_path();
  washi::RunExportCommand(args, {self, (helpers / "washi.exe").string()});
}

constexpr Subcommand kSubcommands[] = {
    {{"play", washi::RunPlayCommand}, "play [GAME_DIR] [options]    play a game in its paper window"},
    {{"preview", [](std::span<char*> args) { washi::RunInSceneTools("preview", args); }},
     "preview SCENE_DIR [--font FILE]    play a scene folder, rebuilding it as its files are saved"},
    {{"render", washi::RunRenderCommand},
     "render GAME_DIR --out DIR [options]    play a game headless, writing frames and state"},
    {{"build", [](std::span<char*> args) { washi::RunInSceneTools("build", args); }},
     "build SCENE_DIR -o GAME_DIR [--font FILE]    compile a scene folder into a game folder"},
    {{"new", washi::RunNewCommand}, "new SCENE_DIR    start a scene folder that builds and plays at once"},
    {{"export", RunExport},
     "export GAME_DIR --linux|--windows|--web [--title TEXT] -o OUT    make a game's downloads for readers"},
    {{"dump", washi::RunDumpCommand},
     "dump BLOCK_FILE    list a compiled block's instructions, glyphs and pictures"},
};

}  // namespace

std::span<const Subcommand> Subcommands() {
  return kSubcommands;
}

}  // namespace washi::app

int main(int argc, char** argv) {
  return washi::app::RunWashi(argc, argv);
}
