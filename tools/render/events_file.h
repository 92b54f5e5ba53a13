#pragma once

// The events file of `washi render`: what the pointer and the buttons do and
// when frames and state are written. It is checked whole before anything
// runs, so a mistake on its last line costs no half-finished output.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace washi::render {

enum class EventKind { Pointer, Press, Turns, Wait, Snap, Dump };

struct EventCommand {
  EventKind kind = EventKind::Turns;
  int line = 0;
  int16_t x = 0, y = 0;  // Pointer
  uint8_t buttons = 0;   // Press: the ButtonFlags value
  uint32_t count = 0;    // Turns: turns; Wait: milliseconds
  std::string file;      // Snap, Dump: relative to the output directory
};

struct EventsParse {
  std::vector<EventCommand> commands;
  std::vector<std::string> errors;  // each "events:LINE: WHAT"
};

EventsParse ParseEvents(std::string_view text);

// What runs without an events file: 60 turns, then a snap of frame.png.
std::vector<EventCommand> DefaultEvents();

// True for snap names the runner can write (.ppm or .png, any letter case).
bool IsSnapName(std::string_view file);
bool IsPngName(std::string_view file);

}  // namespace washi::render
