// The Windows build's commands: playing and inspecting games. Scenes are
// made with the Linux build.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/subcommands.h"
#include "files/wide_text_win32.h"
#include "shell/play_command.h"
#include "tools/dump/dump_command.h"
#include "tools/render/render_command.h"

namespace washi::app {

namespace {

constexpr Subcommand kSubcommands[] = {
    {{"play", washi::RunPlayCommand}, "play [GAME_DIR] [options]    play a game in its paper window"},
    {{"render", washi::RunRenderCommand},
     "render GAME_DIR --out DIR [options]    play a game headless, writing frames and state"},
    {{"dump", washi::RunDumpCommand},
     "dump BLOCK_FILE    list a compiled block's instructions, glyphs and pictures"},
};

}  // namespace

std::span<const Subcommand> Subcommands() {
  return kSubcommands;
}

}  // namespace washi::app

// The arguments come as UTF-16 and go on as UTF-8, which every file name in
// washi is; the console is told to show UTF-8 too. Output is written as it
// is on Linux, lines ending in "\n" alone, so that what scripts read from
// either is the same.
int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(washi::files::Narrow(argv[i]));
  // Opened from Explorer, as a reader of an exported game opens it, washi.exe
  // gets no argument: it plays, the game beside it first.
  if (arguments.size() == 1) arguments.push_back("play");
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return washi::app::RunWashi(static_cast<int>(arguments.size()), pointers.data());
}
