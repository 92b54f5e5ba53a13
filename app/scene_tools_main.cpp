// The scene tools: `washi build`, `washi preview` and `washi check`, which washi hands over
// to this program (see app/scene_tools.h) so that it need not load their
// picture and sound libraries itself. Started as `washi COMMAND ARGS...` by
// washi, it answers exactly as washi always has for these commands.

#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "cli/command_error.h"
#include "cli/command_run.h"
#include "app/preview_command.h"
#include "tools/check/check_command.h"
#include "tools/compiler/build_command.h"

namespace {

constexpr washi::cli::Command kCommands[] = {
    {"build", washi::RunBuildCommand},
    {"preview", washi::RunPreviewCommand},
    {"check", washi::RunCheckCommand},
};

}  // namespace

int main(int argc, char** argv) {
  // SDL names a window's class, and the sound server names its client, after
  // the program's file unless told otherwise: the preview's window is
  // washi's, grouped with washi's desktop entry, as when washi drew it itself.
  // What the user set stays. The process keeps the name washi for ps and
  // kill too.
  ::prctl(PR_SET_NAME, "washi", 0, 0, 0);
  ::setenv("SDL_VIDEO_X11_WMCLASS", "washi", 0);
  ::setenv("SDL_APP_NAME", "washi", 0);
  if (argc >= 2) {
    const std::string_view name = argv[1];
    for (const washi::cli::Command& command : kCommands) {
      if (name == command.name) {
        return washi::cli::RunCommand(command, std::span<char*>(argv + 2, static_cast<size_t>(argc - 2)));
      }
    }
  }
  std::fprintf(stderr,
               "These are washi's scene tools: run 'washi build', 'washi preview' or 'washi check'.\n");
  return static_cast<int>(washi::cli::ExitStatus::BadUsage);
}
