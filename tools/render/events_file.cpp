/*
 * Parses the events file line by line into EventCommand values, each recording its line number,
 * and collects every bad line as an "events:LINE: reason" message instead of stopping at the
 * first. Each line is split into words separated by spaces or tabs. The first word names the
 * command, and ParseCommand checks the word count and each argument's range. Blank lines and lines
 * whose first word starts with '#' are skipped but still counted.
 */
#include "tools/render/events_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>

namespace washi::render {

namespace {

// Runs of spaces and tabs separate words, so leading, trailing and repeated blanks yield no empty
// words, and a line of only blanks yields none.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// Parses into int64_t first so that out-of-range values are caught before narrowing. For example,
// "70000" as int16_t and "-1" as uint32_t fail the range check, while "12x" and "+5" fail in
// from_chars or because it stops before the word's end.
template <typename Integer>
std::optional<Integer> ParseInteger(std::string_view word) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
    return std::nullopt;
  return static_cast<Integer>(value);
}

// Only the text's characters are lowered, so `ending` must already be lower-case; for example,
// "FRAME.PNG" matches ".png".
bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  return std::equal(
      ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
      [](char wanted, char given) { return std::tolower(static_cast<unsigned char>(given)) == wanted; });
}

// Parses one line's words into `command`; returns what is wrong, or "".
std::string ParseCommand(const std::vector<std::string_view>& words, EventCommand& command) {
  const std::string_view name = words[0];
  // The count includes the command's own name, so pointer's 3 means the name plus X and Y.
  auto wantWords = [&words, &name](size_t count, const std::string& usage) -> std::string {
    if (words.size() < count) return std::string(name) + " needs " + usage;
    if (words.size() > count) return "too many words for " + std::string(name) + " (it takes " + usage + ")";
    return "";
  };
  if (name == "pointer") {
    command.kind = EventKind::Pointer;
    if (auto wrong = wantWords(3, "X and Y"); !wrong.empty()) return wrong;
    const auto x = ParseInteger<int16_t>(words[1]);
    const auto y = ParseInteger<int16_t>(words[2]);
    if (!x) return "pointer X '" + std::string(words[1]) + "' is not an integer from -32768 to 32767";
    if (!y) return "pointer Y '" + std::string(words[2]) + "' is not an integer from -32768 to 32767";
    command.x = *x;
    command.y = *y;
    return "";
  }
  if (name == "press") {
    command.kind = EventKind::Press;
    if (auto wrong = wantWords(2, "left, right or middle"); !wrong.empty()) return wrong;
    // Button names are matched case-sensitively, so "Left" is rejected.
    if (words[1] == "left") {
      command.buttons = 2;
    } else if (words[1] == "right") {
      command.buttons = 1;
    } else if (words[1] == "middle") {
      command.buttons = 3;
    } else {
      return "press takes left, right or middle, not '" + std::string(words[1]) + "'";
    }
    return "";
  }
  if (name == "turns" || name == "wait") {
    command.kind = name == "turns" ? EventKind::Turns : EventKind::Wait;
    const char* what = name == "turns" ? "a number of turns" : "a number of milliseconds";
    if (auto wrong = wantWords(2, what); !wrong.empty()) return wrong;
    const auto count = ParseInteger<uint32_t>(words[1]);
    if (!count)
      return std::string(name) + " '" + std::string(words[1]) +
             "' is not a whole number from 0 to 4294967295";
    command.count = *count;
    return "";
  }
  if (name == "snap" || name == "dump") {
    command.kind = name == "snap" ? EventKind::Snap : EventKind::Dump;
    if (auto wrong = wantWords(2, "a file name"); !wrong.empty()) return wrong;
    command.file = std::string(words[1]);
    // Only snap names are checked; a dump may be written under any name.
    if (command.kind == EventKind::Snap && !IsSnapName(command.file)) {
      return "snap file '" + command.file + "' must end in .ppm or .png";
    }
    return "";
  }
  return "unknown command '" + std::string(name) + "' (pointer, press, turns, wait, snap or dump)";
}

}  // namespace

bool IsSnapName(std::string_view file) {
  return EndsWithIgnoringCase(file, ".ppm") || IsPngName(file);
}

bool IsPngName(std::string_view file) {
  return EndsWithIgnoringCase(file, ".png");
}

EventsParse ParseEvents(std::string_view text) {
  EventsParse parse;
  int lineNumber = 0;
  size_t at = 0;
  while (at < text.size()) {
    // On a last line without a newline, find returns npos, which min turns into the text's end.
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    // Stepping past the newline can move at beyond the text, which ends the loop after the last
    // line.
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = SplitWords(line);
    // A '#' counts only at the start of the first word, so a trailing "# note" after a command
    // gives too many words.
    if (words.empty() || words[0].front() == '#') continue;
    EventCommand command;
    command.line = lineNumber;
    const std::string wrong = ParseCommand(words, command);
    if (wrong.empty()) {
      parse.commands.push_back(std::move(command));
    } else {
      parse.errors.push_back("events:" + std::to_string(lineNumber) + ": " + wrong);
    }
  }
  return parse;
}

std::vector<EventCommand> DefaultEvents() {
  EventCommand turns;
  turns.kind = EventKind::Turns;
  turns.count = 60;
  EventCommand snap;
  snap.kind = EventKind::Snap;
  snap.file = "frame.png";
  return {turns, snap};
}

}  // namespace washi::render
