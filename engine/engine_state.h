#pragma once

// The engine's part of a resume point in bytes: EngineState's fields, each in
// its own width, little-endian, in the order of engine_state.cpp's list.

#include <string>

#include "engine/engine.h"
#include "format/state_bytes.h"

namespace washi {

void WriteEngineState(StateWriter& writer, const EngineState& state);
// Reads what WriteEngineState wrote; a read that falls short shows in
// reader.Whole().
void ReadEngineState(StateReader& reader, EngineState& state);
// What in `state` the engine itself can never have left (a mode past the
// last, a layout count past its list, memo counts out of step), or an empty
// text. A state without such a fault keeps every table index in range.
std::string EngineStateFault(const EngineState& state);

}  // namespace washi
