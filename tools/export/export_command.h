#pragma once

#include <span>
#include <string>

namespace washi {

// The players an export packs: the Linux one is the running washi itself;
// the Windows one (the statically linked washi.exe) lies where the
// installation or the build put it, and may be missing.
struct ExportPlayers {
  std::string Linux;
  std::string Windows;
};

// `washi export GAME_DIR --linux|--windows|--web [--title TEXT] -o OUT`:
// writes into the folder OUT one download per system asked for. Throws
// cli::CommandError.
void RunExportCommand(std::span<char*> args, const ExportPlayers& players);

}  // namespace washi
