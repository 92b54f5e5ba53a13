#include "cli/closest_name.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace washi::cli {

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int EditDistance(std::string_view a, std::string_view b) {
  // A misspelt scene command is measured against every name: a row on the
  // stack for names of ordinary length, not one allocated per name.
  std::array<int, 32> small{};
  std::vector<int> large;
  int* row = small.data();
  if (b.size() + 1 > small.size()) {
    large.resize(b.size() + 1);
    row = large.data();
  }
  for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      row[j] =
          std::min({row[j] + 1, row[j - 1] + 1, diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string_view ClosestName(std::string_view word, std::span<const std::string_view> names) {
  std::string_view best;
  int bestDistance = 3;
  for (std::string_view name : names) {
    // The distance is at least the difference in length; a long word need
    // not be compared with every name.
    const size_t longer = std::max(word.size(), name.size());
    const size_t shorter = std::min(word.size(), name.size());
    if (longer - shorter >= static_cast<size_t>(bestDistance)) continue;
    const int distance = EditDistance(word, name);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = name;
    }
  }
  return best;
}

}  // namespace washi::cli
