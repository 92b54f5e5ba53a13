#pragma once

#include <string>

namespace washi {

// The file of a font that can draw Japanese (VL Gothic where installed),
// found through fontconfig or at its Debian path; empty when there is none.
std::string FindJapaneseFont();

}  // namespace washi
