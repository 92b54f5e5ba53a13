/*
 * Writes the settings as text and reads them back line by line. ReadSettingsText cuts the text at
 * each '\n' and hands every line to TakeLine, which splits it into words, checks the name and the
 * value, and writes into the one Settings it is given, returning a note when the line sets
 * nothing. ReadSettingsText puts the line's number in front of that note. Shown makes each word
 * printable and short before it appears in a note or is compared.
 */
#include "format/settings_text.h"

#include <charconv>

namespace washi {

namespace {

bool IsSpace(char c) {
  // '\n' is not a space here because lines are already cut at it; '\r' is, so a file with CRLF
  // line ends reads the same.
  return c == ' ' || c == '\t' || c == '\r';
}

// Runs of spaces separate words and no empty word is kept: "  volume   8\r" gives {"volume", "8"}.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsSpace(line[at])) ++at;
    const size_t start = at;
    while (at < line.size() && !IsSpace(line[at])) ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// A decimal number of at most `largest`, with nothing around it.
bool WholeNumber(std::string_view word, uint32_t largest, uint32_t& value) {
  uint32_t parsed = 0;
  // from_chars fails on an empty word, a sign or a value beyond uint32_t; a word like "8x" stops
  // early, so the end check fails.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
  if (error != std::errc() || end != word.data() + word.size() || parsed > largest) return false;
  value = parsed;
  return true;
}

// A word of the file as a note shows it: every byte but printable ASCII
// (control bytes could steer the terminal the note is printed on, and a cut
// could split a character) as '?', and at most 40 bytes of it.
std::string Shown(std::string_view word) {
  std::string shown(word.substr(0, 40));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  }
  // A 45-byte word shows as its first 40 bytes plus "...", 43 bytes.
  return word.size() > 40 ? shown + "..." : shown;
}

// What the line sets, or a note on why it sets nothing.
std::string TakeLine(std::string_view line, Settings& settings) {
  // The length is checked before splitting, so none of a long line's words is read.
  if (line.size() > LongestSettingsLine) return "longer than " + std::to_string(LongestSettingsLine) + " bytes";
  const std::vector<std::string_view> words = Words(line);
  // Words keeps no empty word, so front() always has a byte. Only a first word starting with '#'
  // marks a comment: "volume 8 # loud" has three words and fails below.
  if (words.empty() || words[0].front() == '#') return {};
  // Names and values are compared after Shown, so a word with a control byte, or a value over 40
  // bytes (which gains "..."), never matches or parses.
  const std::string name = Shown(words[0]);
  if (name != "volume" && name != "mute" && name != "auto-pause") return "no setting is called " + name;
  if (words.size() != 2) return name + " needs one value";
  const std::string value = Shown(words[1]);
  uint32_t number = 0;
  if (name == "volume") {
    // WholeNumber rejects "12" as above 8; zero is rejected here, so volume stays within 1..8.
    if (!WholeNumber(value, VolumeSteps, number) || number == 0) {
      return "volume " + value + " is not one of 1 to " + std::to_string(VolumeSteps);
    }
    settings.Volume = static_cast<uint8_t>(number);
  } else if (name == "mute") {
    if (value != "on" && value != "off") return "mute " + value + " is neither on nor off";
    settings.Muted = value == "on";
  } else if (name == "auto-pause") {
    // Unlike volume, 0 is taken here.
    if (!WholeNumber(value, LongestAutoPauseMs, number)) {
      return "auto-pause " + value + " is not a number of milliseconds from 0 to " +
             std::to_string(LongestAutoPauseMs);
    }
    settings.AutoPauseMs = number;
  }
  return {};
}

}  // namespace

// While each field lies in its range, ReadSettingsText reads this text back to the same Settings
// with no notes.
std::string WriteSettingsText(const Settings& settings) {
  return "# washi settings\n"
         "volume " + std::to_string(settings.Volume) + "\n"
         "mute " + (settings.Muted ? "on" : "off") + "\n"
         "auto-pause " + std::to_string(settings.AutoPauseMs) + "\n";
}

Settings ReadSettingsText(std::string_view text, std::vector<std::string>& notes) {
  Settings settings;
  size_t at = 0;
  // The loop ends when `at` reaches the end, so a final '\n' adds no empty line, and empty text
  // leaves every default.
  for (size_t line = 1; at < text.size(); ++line) {
    // Reached only while text remains, so a file of exactly 200 lines gets no note.
    if (line > MostSettingsLines) {
      notes.push_back("the lines after line " + std::to_string(MostSettingsLines) + " are not read");
      break;
    }
    const size_t end = text.find('\n', at);
    const std::string_view content = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    // The same Settings goes to every line, so a later line naming a setting overwrites an earlier
    // one.
    const std::string note = TakeLine(content, settings);
    if (!note.empty()) notes.push_back("line " + std::to_string(line) + ": " + note);
  }
  return settings;
}

}  // namespace washi
