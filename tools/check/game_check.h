#pragma once

// `washi check` without its command line: walks a game folder's paths
// (game_walk.h) and adds what only the whole walk can tell: blocks, labels,
// tracks and pictures that no path uses, and pages a reader can go round
// without ever reaching the end.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/check/check_findings.h"
#include "tools/check/game_walk.h"

namespace washi::check {

struct CheckOptions {
  uint32_t maxStates = DefaultMaxStates;
  // The quick check `washi build` runs: blocks no script names, and dead
  // ends on the way that takes the first move of every page.
  bool quick = false;
};

struct CheckSummary {
  size_t pages = 0;  // distinct pages reached
  size_t states = 0;
  size_t moves = 0;    // the clicks, choices and waits walked between states
  size_t endings = 0;  // distinct pages where the scene ends
  size_t blocksEntered = 0;
  size_t blocksShipped = 0;
  uint64_t turns = 0;
  double seconds = 0;
};

struct CheckReport {
  std::vector<Finding> findings;  // errors first, then by kind
  bool exhaustive = true;
  CheckSummary summary;
  std::unique_ptr<GameWalk> walk;

  bool HasErrors() const;
};

// `gameDir` ends in '/'.
CheckReport CheckGame(const std::string& gameDir, const CheckOptions& options);

// The way to a finding in one line: "start › click “はじめから” › wait 2500 ms".
std::string WayText(const GameWalk& walk, const Finding& finding);

// The events files that replay the way to a finding with `washi render`,
// one per run of the game, in order: a way that restarts the game (to
// resume from a save file) takes one run per start, all with the same
// --save-dir, the first from an empty one.
std::vector<std::string> EventsFiles(const GameWalk& walk, const Finding& finding);

}  // namespace washi::check
