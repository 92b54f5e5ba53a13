/*
 * Turns a command's argument words into a CommandLine in one left-to-right pass. Each word is read
 * as the operand, the end-of-options marker, a help request, or an option looked up in the
 * command's rules. Every mistake throws a UsageError at once, so the first wrong word is the one
 * reported. The required operand and required options are checked only after the last word.
 * WholeNumber and SplitArguments help with option values and with raw argument bytes.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>

#include "cli/closest_name.h"
#include "cli/command_error.h"

namespace washi::cli {

namespace {

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// Exact, case-sensitive comparison; the first rule with the name wins.
const OptionRule* FindRule(const CommandLineRules& rules, std::string_view name) {
  for (const OptionRule& rule : rules.options) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

}  // namespace

bool CommandLine::Has(std::string_view option) const {
  return Value(option).has_value();
}

std::optional<std::string> CommandLine::Value(std::string_view option) const {
  // Linear scan in the order given; the parser rejects repeats, so at most one entry can match.
  for (const auto& [name, value] : given) {
    if (name == option) return value;
  }
  return std::nullopt;
}

CommandLine ParseCommandLine(std::span<const std::string_view> args, const CommandLineRules& rules) {
  CommandLine line;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" or an empty word is too short to be an option, so it is taken as the operand;
    // after "--" every word is.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (line.operand) {
        throw UsageError("more than one " + std::string(rules.operand) + ": " + Quoted(*line.operand) +
                         " and " + Quoted(arg));
      }
      if (arg.empty()) throw UsageError(std::string(rules.operand) + " is empty");
      line.operand = std::string(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Returning here skips the required checks below. Later words are never read, but earlier ones
    // were already parsed and may already have thrown.
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      return line;
    }
    std::string_view name = arg;
    std::optional<std::string_view> attached;
    // Only long options split at '=': "-o=x" is looked up whole and ends as an unknown option.
    if (const size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      attached = arg.substr(equals + 1);
    }
    const OptionRule* rule = FindRule(rules, name);
    if (rule == nullptr) {
      std::vector<std::string_view> known;
      for (const OptionRule& option : rules.options) known.push_back(option.name);
      // Listed so that a misspelt --help still gets a suggestion, although --help itself is
      // matched above rather than by a rule.
      known.push_back("--help");
      // Single letters are too short to guess from.
      const std::string_view closest = name.starts_with("--") ? ClosestName(name, known) : std::string_view();
      throw UsageError("unknown option " + Quoted(name) +
                       (closest.empty() ? "" : "; did you mean " + std::string(closest) + "?"));
    }
    // The rule's name outlives `args`, which a caller may free.
    name = rule->name;
    // Has works here because `given` grows as options are read, so the second occurrence finds the
    // first.
    if (line.Has(name)) throw UsageError(std::string(name) + " given twice");
    std::string value;
    if (rule->value.empty()) {
      if (attached) throw UsageError(std::string(name) + " takes no value");
    } else {
      if (attached) {
        value = *attached;
      } else if (i + 1 < args.size()) {
        // A value-taking option given as the last word finds no next word, leaves `value` empty,
        // and falls to the error below.
        value = args[++i];
      }
      // Covers "--out=", an empty next word and a missing next word with the same message.
      if (value.empty()) throw UsageError(std::string(name) + " needs a value");
    }
    // A switch stores "", which Value returns as a present but empty value, so Has still counts
    // it.
    line.given.emplace_back(name, std::move(value));
  }
  // The operand is checked before any required option, so its message comes first when both are
  // missing.
  if (rules.operandRequired && !line.operand) throw UsageError(std::string(rules.operand) + " is missing");
  for (const OptionRule& rule : rules.options) {
    if (rule.required && !line.Has(rule.name)) {
      throw UsageError(std::string(rule.name) + " " + std::string(rule.value) + " is missing");
    }
  }
  return line;
}

CommandLine ParseCommandLine(std::span<char*> args, const CommandLineRules& rules) {
  // The views point into the argv strings, and the result keeps only copies and rule names, so
  // `words` may end with this call.
  const std::vector<std::string_view> words(args.begin(), args.end());
  return ParseCommandLine(std::span<const std::string_view>(words), rules);
}

std::vector<std::string_view> SplitArguments(std::string_view bytes) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < bytes.size()) {
    // find gives npos after the last NUL, and min clips it to the end. For example, "a\0\0b"
    // yields "a", "", "b"; a trailing NUL adds no empty word, but a leading one gives an empty
    // first word.
    const size_t end = std::min(bytes.find('\0', at), bytes.size());
    words.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

uint32_t WholeNumber(std::string_view option, std::string_view text, uint32_t largest) {
  uint32_t value = 0;
  // from_chars on an unsigned type accepts no sign, so "-1" and "+1" fail. Too large a number for
  // uint32_t reports an error instead of wrapping. Trailing text such as "12x" leaves `end` short.
  // With largest 255, "300" parses but is rejected by the range test.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > largest) {
    throw UsageError(std::string(option) + " " + Quoted(text) + " is not a whole number from 0 to " +
                     std::to_string(largest));
  }
  return value;
}

}  // namespace washi::cli
