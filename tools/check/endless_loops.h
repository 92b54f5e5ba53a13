#pragma once

// Pages a reader can go round but never leave: the parts of the walk's
// graph that no move leaves and that hold no end. Meaningful only for a
// walk that went everywhere.

#include <vector>

#include "tools/check/check_findings.h"
#include "tools/check/game_walk.h"

namespace washi::check {

// Adds an endless loop for each such part, or a dead end for a part of one
// page whose every move leads back to it.
void FindEndlessLoops(const GameWalk& walk, std::vector<Finding>& findings);

}  // namespace washi::check
