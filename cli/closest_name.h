#pragma once

// The suggestion for a mistyped word on the command line: the known name it
// is closest to, ignoring case, within two edits ("biuld" -> "build",
// "--Out" -> "--out").

#include <span>
#include <string_view>

namespace washi::cli {

// The first of the closest `names`, or "" when none is within two edits.
std::string_view ClosestName(std::string_view word, std::span<const std::string_view> names);

}  // namespace washi::cli
