/*
 * Turns a desktop's dots-per-inch into a window scale, and finds that figure in the text of an X
 * resource database. DotsPerInchFromResources walks the text one line at a time. It keeps only
 * lines whose name before the first colon trims to Xft.dpi, and parses the value after that colon;
 * its result is what ScaleForDotsPerInch takes.
 */
#include "player/window_scale.h"

#include <charconv>
#include <cmath>

namespace washi {

int32_t ScaleForDotsPerInch(std::optional<int32_t> dotsPerInch) {
  if (!dotsPerInch) return 1;
  if (*dotsPerInch >= 192) return 3;
  if (*dotsPerInch >= 144) return 2;
  return 1;
}

namespace {

constexpr std::string_view Blanks = " \t";

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(Blanks);
  // A line of nothing but blanks trims to an empty view.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

}  // namespace

std::optional<int32_t> DotsPerInchFromResources(std::string_view resources) {
  std::optional<int32_t> found;
  while (!resources.empty()) {
    const size_t end = resources.find('\n');
    const std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
    const std::string_view value = Trimmed(line.substr(colon + 1));
    double dots = 0;
    const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), dots);
    // A later entry for the same name wins, as in the database itself.
    found.reset();
    // The whole trimmed value must parse. "Xft.dpi:\t144.6" gives 145, while "Xft.dpi: 96 dpi"
    // stops before its end and leaves none, even when an earlier line had a value.
    if (error == std::errc() && stop == value.data() + value.size() && dots > 0 && dots < 100000)
      found = static_cast<int32_t>(std::lround(dots));
  }
  return found;
}

}  // namespace washi
