// The washi program: picks the command and turns whatever error ends it into
// lines on standard error and the exit status, the same way for every command.

#include <cstdio>
#include <span>
#include <string_view>

#include "app/scene_tools.h"
#include "cli/command_error.h"
#include "cli/command_run.h"
#include "shell/play_command.h"
#include "tools/compiler/new_command.h"
#include "tools/dump/dump_command.h"
#include "tools/render/render_command.h"

namespace {

using washi::cli::ExitStatus;

struct Subcommand {
  washi::cli::Command command;
  const char* synopsis;
};

constexpr Subcommand kSubcommands[] = {
    {{"play", washi::RunPlayCommand}, "play [GAME_DIR] [options]    play a game in its paper window"},
    {{"preview", [](std::span<char*> args) { washi::RunInSceneTools("preview", args); }},
     "preview SCENE_DIR [--font FILE]    play a scene folder, rebuilding it as its files are saved"},
    {{"render", washi::RunRenderCommand},
     "render GAME_DIR --out DIR [options]    play a game headless, writing frames and state"},
    {{"build", [](std::span<char*> args) { washi::RunInSceneTools("build", args); }},
     "build SCENE_DIR -o GAME_DIR [--font FILE]    compile a scene folder into a game folder"},
    {{"new", washi::RunNewCommand}, "new SCENE_DIR    start a scene folder that builds and plays at once"},
    {{"dump", washi::RunDumpCommand},
     "dump BLOCK_FILE    list a compiled block's instructions, glyphs and pictures"},
};

void PrintHelp(std::FILE* out) {
  std::fprintf(out,
               "washi %s: plays interactive scenes on a sheet of paper on the desktop.\n\n"
               "usage: washi COMMAND [ARGS]\n\ncommands:\n",
               WASHI_VERSION);
  for (const Subcommand& command : kSubcommands) std::fprintf(out, "  washi %s\n", command.synopsis);
  std::fprintf(out,
               "\n  washi --help       show this text\n"
               "  washi --version    show the version\n\n"
               "Run 'washi COMMAND --help' for a command's options.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintHelp(stderr);
    return static_cast<int>(ExitStatus::BadUsage);
  }
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    PrintHelp(stdout);
    return static_cast<int>(ExitStatus::Done);
  }
  if (first == "--version") {
    std::printf("washi %s\n", WASHI_VERSION);
    return static_cast<int>(ExitStatus::Done);
  }
  for (const Subcommand& subcommand : kSubcommands) {
    if (first == subcommand.command.name) {
      return washi::cli::RunCommand(subcommand.command,
                                    std::span<char*>(argv + 2, static_cast<size_t>(argc - 2)));
    }
  }
  std::fprintf(stderr, "washi: unknown command '%s'\n\n", argv[1]);
  PrintHelp(stderr);
  return static_cast<int>(ExitStatus::BadUsage);
}
