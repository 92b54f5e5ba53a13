// Every command, in the order --help lists them. The Windows build plays and
// inspects games; scenes are made with the Linux build, whose scene tools
// run in a program of their own (see scene_tools.h).

#include "app/play_command.h"
#include "app/subcommands.h"
#include "tools/dump/dump_command.h"
#include "tools/render/render_command.h"
#ifndef _WIN32
#include <filesystem>

#include "app/help_command.h"
#include "app/scene_tools.h"
#include "tools/compiler/new_command.h"
#include "tools/export/export_command.h"
#endif

namespace washi::app {

namespace {

#ifndef _WIN32
// An export packs this very program, and the Windows player that an
// installation (or the build) keeps beside the scene tools.
void RunExport(std::span<char*> args) {
  const std::string self = washi::ThisExecutable();
  const std::filesystem::path helpers = std::filesystem::path(washi::SceneToolsPath(self)).parent_path();
  washi::RunExportCommand(args, {self, (helpers / "washi.exe").string()});
}
#endif

constexpr Subcommand kSubcommands[] = {
    {{"play", washi::RunPlayCommand}, "play [GAME_DIR] [options]    play a game in its paper window"},
#ifndef _WIN32
    {{"preview", [](std::span<char*> args) { washi::RunInSceneTools("preview", args); }},
     "preview SCENE_DIR [options]    play a scene folder, rebuilding it as its files are saved"},
#endif
    {{"render", washi::RunRenderCommand},
     "render GAME_DIR --out DIR [options]    play a game headless, writing frames and state"},
#ifndef _WIN32
    {{"build", [](std::span<char*> args) { washi::RunInSceneTools("build", args); }},
     "build SCENE_DIR -o GAME_DIR [--font FILE]    compile a scene folder into a game folder"},
    {{"check", [](std::span<char*> args) { washi::RunInSceneTools("check", args); }},
     "check GAME_DIR|SCENE_DIR [options]    play every path a reader can take and report what goes wrong"},
    {{"new", washi::RunNewCommand}, "new SCENE_DIR    start a scene folder that builds and plays at once"},
    {{"export", RunExport},
     "export GAME_DIR --linux|--windows|--web [--title TEXT] -o OUT    make a game's downloads for readers"},
#endif
    {{"dump", washi::RunDumpCommand},
     "dump BLOCK_FILE    list a compiled block's instructions, glyphs and pictures"},
#ifndef _WIN32
    {{"help", RunHelpCommand},
     "help [TOPIC]    a command's options, or 'help scene-format': how to write scenes"},
#endif
};

}  // namespace

std::span<const Subcommand> Subcommands() {
  return kSubcommands;
}

}  // namespace washi::app
