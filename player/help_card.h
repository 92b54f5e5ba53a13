#pragma once

#include <string>

namespace washi {

// The text of the card that F1 and ? open: every key, what Escape does, how
// to quit, and the file the memo store is kept in, `saveFile`.
std::string HelpCardText(const std::string& saveFile);

}  // namespace washi
