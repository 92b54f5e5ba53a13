#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "shell/play_command.h"
#include "tools/compiler/build_command.h"
#include "tools/dump/dump_command.h"
#include "tools/render/render_command.h"

namespace {

struct Subcommand {
  const char* name;
  const char* synopsis;
  int (*run)(std::span<char*>);
};

constexpr Subcommand kSubcommands[] = {
    {"play", "play [GAME_DIR] [options]    play a game in its paper window", washi::RunPlayCommand},
    {"render", "render GAME_DIR --out DIR [options]    play a game headless, writing frames and state",
     washi::RunRenderCommand},
    {"build", "build SCENE_DIR -o GAME_DIR [--font FILE]    compile a scene folder into a game folder",
     washi::RunBuildCommand},
    {"dump", "dump BLOCK_FILE    list a compiled block's instructions, glyphs and pictures",
     washi::RunDumpCommand},
    {nullptr, nullptr, nullptr},  // end of the table
};

void PrintHelp(std::FILE* out) {
  std::fprintf(out,
               "washi %s: plays interactive scenes on a sheet of paper on the desktop.\n\n"
               "usage: washi COMMAND [ARGS]\n\ncommands:\n",
               WASHI_VERSION);
  for (const Subcommand* command = kSubcommands; command->name; ++command)
    std::fprintf(out, "  washi %s\n", command->synopsis);
  std::fprintf(out,
               "\n  washi --help       show this text\n"
               "  washi --version    show the version\n\n"
               "Run 'washi COMMAND --help' for a command's options.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintHelp(stderr);
    return 2;
  }
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    PrintHelp(stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("washi %s\n", WASHI_VERSION);
    return 0;
  }
  for (const Subcommand* command = kSubcommands; command->name; ++command) {
    if (first == command->name)
      return command->run(std::span<char*>(argv + 2, static_cast<size_t>(argc - 2)));
  }
  std::fprintf(stderr, "washi: unknown command '%s'\n\n", argv[1]);
  PrintHelp(stderr);
  return 2;
}
