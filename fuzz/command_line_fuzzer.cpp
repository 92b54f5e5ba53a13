// Command lines: the input is the words after a command's name, separated by
// NUL bytes as in /proc/PID/cmdline, behind one byte that picks the rules:
// `washi render`'s own (its numbers included), or a table with every kind of
// option the parser knows. Whatever the words, the parser either answers with
// a line that keeps its rules or throws the one usage error, status 2, with a
// message; nothing else may escape.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_error.h"
#include "cli/command_line.h"
#include "fuzz/fuzz_check.h"
#include "tools/render/render_options.h"

namespace {

using washi::cli::CommandLine;
using washi::cli::OptionRule;

// A long option with a value, a required one, a short one and a switch.
constexpr OptionRule kEveryKind[] = {
    {"--out", "DIR", true}, {"-o", "FILE"}, {"--events", "FILE"}, {"--previews", ""}};
constexpr washi::cli::CommandLineRules kRules{"GAME_DIR", true, kEveryKind};

const OptionRule* RuleNamed(std::string_view name) {
  const auto* rule = std::find_if(std::begin(kEveryKind), std::end(kEveryKind),
                                  [&](const OptionRule& r) { return r.name == name; });
  return rule == std::end(kEveryKind) ? nullptr : rule;
}

void CheckLine(const CommandLine& line) {
  if (line.help) return;  // nothing after --help is read or checked
  WASHI_FUZZ_CHECK(line.operand.has_value() && !line.operand->empty());
  for (size_t i = 0; i < line.given.size(); ++i) {
    const auto& [name, value] = line.given[i];
    const OptionRule* rule = RuleNamed(name);
    WASHI_FUZZ_CHECK(rule != nullptr);
    WASHI_FUZZ_CHECK(rule->value.empty() ? value.empty() : !value.empty() && line.Value(name) == value);
    for (size_t k = 0; k < i; ++k) WASHI_FUZZ_CHECK(line.given[k].first != name);
  }
  for (const OptionRule& rule : kEveryKind) {
    if (rule.required) WASHI_FUZZ_CHECK(line.Has(rule.name));
  }
}

void CheckUsageError(const washi::cli::CommandError& error) {
  WASHI_FUZZ_CHECK(error.Status() == washi::cli::ExitStatus::BadUsage);
  WASHI_FUZZ_CHECK(error.what()[0] != '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool renderRules = (data[0] & 1) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string_view> words = washi::cli::SplitArguments(bytes);
  try {
    if (renderRules) {
      // The command hands over argv as it came: NUL-terminated copies.
      std::vector<std::string> copies(words.begin(), words.end());
      std::vector<char*> args;
      for (std::string& word : copies) args.push_back(word.data());
      const washi::render::RenderOptions options = washi::render::ParseRenderOptions(args);
      if (!options.help) WASHI_FUZZ_CHECK(!options.gameDir.empty() && !options.outDir.empty());
    } else {
      CheckLine(washi::cli::ParseCommandLine(std::span<const std::string_view>(words), kRules));
    }
  } catch (const washi::cli::CommandError& error) {
    CheckUsageError(error);
  }
  return 0;
}
