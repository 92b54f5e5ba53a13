/*
 * Works out the whole-number scale a window is drawn at. The scale comes from a dots-per-inch
 * figure, from an Xft.dpi entry in resource text, or from a value asked for on the command line or
 * in WASHI_SCALE. ParseScale checks an asked value against SmallestScale to LargestScale and
 * throws cli::UsageError outside it. AskedScale prefers the command line over the environment and
 * gives nothing when neither has a value.
 */
#include "shell/window_scale.h"

#include <charconv>
#include <cmath>
#include <string>

#include "cli/command_error.h"

namespace washi {

// With no figure the result is 1; for example 150 reaches the 144 branch and gives 2, 200 gives 3,
// and 96 gives 1.
int32_t ScaleForDotsPerInch(std::optional<int32_t> dotsPerInch) {
  if (!dotsPerInch) return 1;
  if (*dotsPerInch >= 192) return 3;
  if (*dotsPerInch >= 144) return 2;
  return 1;
}

namespace {

constexpr std::string_view Blanks = " \t";

// Empty text, or text of blanks only, gives an empty view; once first is found, find_last_not_of
// cannot return npos.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

}  // namespace

std::optional<int32_t> DotsPerInchFromResources(std::string_view resources) {
  std::optional<int32_t> found;
  while (!resources.empty()) {
    const size_t end = resources.find('\n');
    const std::string_view line = resources.substr(0, end);
    // A last line without a newline is taken whole, and the loop then ends.
    resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
    const std::string_view value = Trimmed(line.substr(colon + 1));
    double dots = 0;
    const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), dots);
    // A later entry for the same name wins, as in the database itself.
    found.reset();
    // Only a value that parses whole as a number between 0 and 100000 is kept, rounded to nearest:
    // " 120.5 " gives 121, while "96dpi" leaves nothing even if an earlier entry had a value.
    if (error == std::errc() && stop == value.data() + value.size() && dots > 0 && dots < 100000)
      found = static_cast<int32_t>(std::lround(dots));
  }
  return found;
}

// source names where the text came from, so the error reads like "--scale 'x' is not a whole
// number from ...".
int32_t ParseScale(std::string_view source, std::string_view text) {
  int32_t scale = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
  // end must reach the text's end, so "2x" is refused rather than read as 2.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || scale < SmallestScale ||
      scale > LargestScale) {
    throw cli::UsageError(std::string(source) + " '" + std::string(text) + "' is not a whole number from " +
                          std::to_string(SmallestScale) + " to " + std::to_string(LargestScale));
  }
  return scale;
}

// An empty environment value counts as unset, but a given command-line value, even empty, is
// parsed and so can throw.
std::optional<int32_t> AskedScale(std::optional<std::string_view> fromCommandLine,
                                  const char* fromEnvironment) {
  if (fromCommandLine) return ParseScale("--scale", *fromCommandLine);
  if (fromEnvironment != nullptr && *fromEnvironment != '\0')
    return ParseScale("WASHI_SCALE", fromEnvironment);
  return std::nullopt;
}

}  // namespace washi
