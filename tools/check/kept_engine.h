#pragma once

// An engine's state as plain bytes: what the walk keeps of a state while its
// moves wait their turn, and the copy that starts each run of a start. The
// parts no state holds are left out (see kept_engine.cpp), so a kept engine
// takes a few dozen kilobytes, not the megabytes of a whole one.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/engine.h"

namespace washi::check {

std::vector<uint8_t> KeepEngine(const Engine& engine);

// Makes `engine` the kept one. `blocks` holds the files of the blocks the
// walk has read, the kept engine's loaded block among them.
void RestoreEngine(const std::vector<uint8_t>& bytes, const std::map<uint16_t, std::vector<uint8_t>>& blocks,
                   Engine& engine);

// Makes `to` a copy of `from`; both have the same host.
void CopyEngine(const Engine& from, Engine& to);

}  // namespace washi::check
