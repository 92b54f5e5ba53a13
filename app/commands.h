#pragma once

// Entry points of the washi subcommands. Each receives the arguments after
// its own name and returns the process exit status.

#include <span>

namespace washi {

int RunRenderCommand(std::span<char*> args);
int RunBuildCommand(std::span<char*> args);
int RunDumpCommand(std::span<char*> args);
int RunPlayCommand(std::span<char*> args);

}  // namespace washi
