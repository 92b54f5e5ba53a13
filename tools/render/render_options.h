#pragma once

// The command line of `washi render`.

#include <cstdint>
#include <span>
#include <string>

namespace washi::render {

struct RenderOptions {
  bool help = false;
  std::string gameDir;
  std::string outDir;
  std::string eventsFile;  // empty: the default events
  std::string paperFile;   // empty: the built-in paper
  std::string saveDir;     // empty: a fresh private folder, removed at the end
  uint32_t frameMs = 16;
  uint32_t startTick = 1000;
  // Leave out the turns on which a settled page would change nothing, as the
  // player does while a page waits, and account for them afterwards. The
  // frames and dumps are the same either way; the number of turns actually
  // stepped goes to standard output at the end.
  bool skipRestingTurns = false;
  std::string resumeFile;       // empty: start from block 0
  std::string writeResumeFile;  // empty: write no resume point
};

// Parses the arguments after "render". Throws a usage error
// (cli::CommandError) naming what is wrong.
RenderOptions ParseRenderOptions(std::span<char*> args);

extern const char* const RenderUsage;

}  // namespace washi::render
