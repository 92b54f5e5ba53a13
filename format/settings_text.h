#pragma once

// The reader's own settings, kept per user in a small text file: the music's
// volume in eight steps, whether it is muted, and how long auto-advance lets
// each glyph of a page be read. One setting a line, its name and its value
// separated by spaces; lines starting with '#' and empty lines are skipped:
//
//   # washi settings
//   volume 8
//   mute off
//   auto-pause 100
//
// A damaged file never stops the player: whatever cannot be read (an unknown
// name, a value out of range, a line of noise) is skipped with a note and
// leaves that setting at its default; the rest is taken.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace washi {

inline constexpr uint8_t VolumeSteps = 8;  // volume 1 (quietest) .. 8 (full)
inline constexpr uint32_t DefaultAutoPauseMs = 100;
inline constexpr uint32_t LongestAutoPauseMs = 10000;
// Far longer than any line of a file this writes: past it the rest of a line
// is noise, and a file past this many lines is not read further.
inline constexpr size_t LongestSettingsLine = 200;
inline constexpr size_t MostSettingsLines = 200;

struct Settings {
  uint8_t Volume = VolumeSteps;                 // 1..VolumeSteps; the music plays at Volume / VolumeSteps
  bool Muted = false;
  uint32_t AutoPauseMs = DefaultAutoPauseMs;    // per glyph on the page, 0..LongestAutoPauseMs

  bool operator==(const Settings&) const = default;
};

// The file's text for `settings`, every setting written.
std::string WriteSettingsText(const Settings& settings);

// Takes the settings from `text`. Every line that cannot be read adds a note
// ("line 3: volume 12 is not one of 1 to 8") and leaves its setting as it
// was; a later line naming a setting again wins.
Settings ReadSettingsText(std::string_view text, std::vector<std::string>& notes);

}  // namespace washi
