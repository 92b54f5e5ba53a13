#pragma once

// The command-line parser that every washi command uses, so that all of them
// take options the same way and word the same mistakes the same way:
//
//   --name value  and  --name=value   an option with a value
//   -o value                          a short option (no '=' form)
//   --name                            a switch
//   --help, -h                        the command's help; the rest is not read
//   --                                everything after it is an operand
//
// An option's value is the next argument whatever it looks like, so that
// "--start-tick -1" reaches the command's own check of the number.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace washi::cli {

struct OptionRule {
  std::string_view name;   // as typed: "--out", "-o", "--previews"
  std::string_view value;  // what the value is called ("DIR"); empty for a switch
  bool required = false;
};

// A command's line: at most one operand besides its options.
struct CommandLineRules {
  std::string_view operand;  // what the operand is called ("GAME_DIR")
  bool operandRequired = true;
  std::span<const OptionRule> options;
};

class CommandLine {
 public:
  // True when --help or -h was given; nothing after it was read, and nothing
  // required was checked.
  bool help = false;
  std::optional<std::string> operand;

  bool Has(std::string_view option) const;
  // The option's value, or nullopt when it was not given (a switch: "").
  std::optional<std::string> Value(std::string_view option) const;

  // Each option given, in order, with its value.
  std::vector<std::pair<std::string_view, std::string>> given;
};

// Reads `args` (the words after the command's name) by `rules`. Throws a
// usage error (cli::CommandError, status 2) naming what is wrong:
//   unknown option '--x'          --out needs a value
//   --previews takes no value     --out given twice
//   --out DIR is missing          GAME_DIR is missing
//   GAME_DIR is empty             more than one GAME_DIR: 'a' and 'b'
CommandLine ParseCommandLine(std::span<const std::string_view> args, const CommandLineRules& rules);
CommandLine ParseCommandLine(std::span<char*> args, const CommandLineRules& rules);

// The words of a command line packed into bytes, separated by NUL bytes (as
// in /proc/PID/cmdline): for callers that hold raw bytes, such as a fuzzer.
std::vector<std::string_view> SplitArguments(std::string_view bytes);

// `text` as a whole number from 0 to `largest`. Throws a usage error that
// names `option` and `text` otherwise.
uint32_t WholeNumber(std::string_view option, std::string_view text, uint32_t largest);

}  // namespace washi::cli
