#pragma once

// The reader's settings on disk: "settings" in the user's washi folder
// (UserConfigDir), in the text of format/settings_text.h, kept as every file
// of washi's own is (replaced whole, readable by its owner only, never
// through a link).

#include <string>
#include <vector>

#include "format/settings_text.h"

namespace washi::files {

inline constexpr const char* SettingsFileName = "settings";

// Takes the settings from the file at `path`. Never fails: a missing file
// gives the defaults; a file that cannot be read or used (a link, a folder,
// an unreadable one) gives the defaults with a note; a damaged one gives what
// can be read of it, with a note for each line that cannot. Each note names
// the file.
Settings ReadSettingsFile(const std::string& path, std::vector<std::string>& notes);

// Replaces the file at `path` with `settings`, making the folders above it
// (private) when they are missing. Throws FileError when it cannot; the
// previous file is then intact.
void WriteSettingsFile(const std::string& path, const Settings& settings);

}  // namespace washi::files
