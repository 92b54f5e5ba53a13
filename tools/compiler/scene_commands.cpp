/*
 * Reads one bracketed command of a scene source into a Command. ReadCommand finds the first token
 * in kCommands and wraps the tokens in an Arguments, which splits the rest into positional words
 * and key=value options. It then calls the entry's reader through a CommandReader, which checks
 * counts, options and ranges and fills the Command's fields. Every problem goes into the caller's
 * error list with its line and column, and any failure makes ReadCommand return nothing, so a
 * command comes back whole or not at all.
 */
#include "tools/compiler/scene_commands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "cli/closest_name.h"
#include "format/limits.h"
#include "format/page.h"

namespace washi::scene {

namespace {

// Changes only ASCII capitals; every other byte, UTF-8 included, passes through as it is, and the
// result does not depend on the locale.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The arguments of one command: positional words and key=value options.
class Arguments {
 public:
  // tokens[0] is the command's name, so `tokens` must not be empty; ReadCommand checks this before
  // it builds an Arguments.
  Arguments(const std::vector<CommandToken>& tokens, std::string_view usage, int line, int openColumn,
            std::vector<SourceError>& errors)
      : name_(tokens[0].Text), usage_(usage), line_(line), errors_(errors), column_(openColumn) {
    for (size_t i = 1; i < tokens.size(); ++i) {
      const CommandToken& token = tokens[i];
      // A quoted token is never split, so a quoted file name that holds '=' stays one positional
      // word.
      const size_t equals = token.Quoted ? std::string::npos : token.Text.find('=');
      if (equals == std::string::npos) {
        positional_.push_back(token);
      } else {
        CommandToken value = token;
        value.Text = token.Text.substr(equals + 1);
        // The value's column points past the '=': "x=12" at column 20 gives key "x" and value "12"
        // at column 22 (20 + 1 + 1).
        value.Column = token.Column + static_cast<int>(equals) + 1;
        options_.push_back({token.Text.substr(0, equals), value});
      }
    }
  }

  // Each message takes this command's line; failed_ stays set, and readers test it so that one
  // mistake does not bring a second message about the same word.
  void Fail(int column, const std::string& message) {
    errors_.push_back({{line_, column}, message});
    failed_ = true;
  }
  bool Failed() const { return failed_; }
  int Column() const { return column_; }
  const std::string& Name() const { return name_; }

  // Checks the number of positional words and that every option is known.
  void Expect(size_t minimum, size_t maximum, std::initializer_list<std::string_view> keys = {}) {
    // Too few words are reported at the opening bracket with the entry's usage; too many are
    // reported at the first extra word, the one at index `maximum`. With no `keys`, every option
    // is unknown and reported.
    if (positional_.size() < minimum) {
      Fail(column_, "[" + name_ + "] needs " + Usage());
    } else if (positional_.size() > maximum) {
      const CommandToken& extra = positional_[maximum];
      Fail(extra.Column, maximum == 0 ? "[" + name_ + "] takes no arguments; '" + extra.Text + "' is extra"
                                      : "[" + name_ + "] has an extra argument '" + extra.Text + "'");
    }
    for (const KeyValue& option : options_) {
      if (std::find(keys.begin(), keys.end(), option.key) == keys.end()) {
        const std::string_view closest = cli::ClosestName(option.key, std::span(keys.begin(), keys.size()));
        Fail(option.value.Column,
             "[" + name_ + "] has no option '" + option.key + "'" +
                 (closest.empty() ? "" : "; did you mean " + std::string(closest) + "=?"));
      }
    }
  }

  // Returns null past the end, so readers can test for a word and read it in one step.
  const CommandToken* Positional(size_t index) const {
    return index < positional_.size() ? &positional_[index] : nullptr;
  }
  // When a key is given twice, the first one is used and the later ones are ignored.
  const CommandToken* Option(std::string_view key) {
    for (const KeyValue& option : options_) {
      if (option.key == key) return &option.value;
    }
    return nullptr;
  }

  // Reads a whole number within [minimum, maximum]; `what` names it in messages.
  int Number(const CommandToken& token, int minimum, int maximum, const std::string& what) {
    int value = 0;
    const char* begin = token.Text.data();
    const char* end = begin + token.Text.size();
    // from_chars takes a leading '-' but no '+' or spaces; "-5" parses and then fails the range
    // test, while "+5" or "12a" fail as not whole numbers, the latter because `stop` is short of
    // `end`.
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (token.Text.empty() || error == std::errc::invalid_argument || stop != end) {
      Fail(token.Column, "[" + name_ + "]: '" + token.Text + "' is not a whole number");
      // On failure the minimum comes back, so the field still holds a value in range, though
      // ReadCommand drops the Command once Failed() is set.
      return minimum;
    }
    // "70000" for a wait gives "the wait 70000 is out of range; it must be 0 to 65535"; a number
    // too large for int is reported the same way.
    if (error == std::errc::result_out_of_range || value < minimum || value > maximum) {
      Fail(token.Column, "[" + name_ + "]: " + what + " " + token.Text + " is out of range; it must be " +
                             std::to_string(minimum) + " to " + std::to_string(maximum));
      return minimum;
    }
    return value;
  }

  // Commands with an empty usage in kCommands fall back to "an argument".
  std::string Usage() const { return usage_.empty() ? "an argument" : std::string(usage_); }

 private:
  struct KeyValue {
    std::string key;
    CommandToken value;
  };
  std::string name_;
  // Views a string literal in kCommands, which lives for the whole program.
  std::string_view usage_;
  int line_;
  // Belongs to the caller, and it must outlive this object.
  std::vector<SourceError>& errors_;
  // The opening bracket's column, used for errors about the command as a whole.
  int column_;
  std::vector<CommandToken> positional_;
  std::vector<KeyValue> options_;
  bool failed_ = false;
};

// "2s", "2.5 sec", "500ms" as milliseconds ("2000", "2500", "500"), or
// nothing when the text is no number with a unit of time.
std::optional<std::string> MillisecondsWithUnit(std::string_view text) {
  // Leading digits and dots form the number and the rest, lowercased, is the unit, so "2S" counts
  // as seconds.
  size_t digits = 0;
  while (digits < text.size() && ((text[digits] >= '0' && text[digits] <= '9') || text[digits] == '.'))
    ++digits;
  const std::string unit = Lower(text.substr(digits));
  const std::string_view number = text.substr(0, digits);
  // The number must begin with a digit and hold at most one dot.
  if (number.empty() || number.front() == '.' || std::count(number.begin(), number.end(), '.') > 1)
    return std::nullopt;
  int scale = 0;
  if (unit == "ms" || unit == "msec") {
    scale = 1;
  } else if (unit == "s" || unit == "sec" || unit == "secs" || unit == "seconds" || unit == "second") {
    scale = 1000;
  } else {
    return std::nullopt;
  }
  // Whole milliseconds: at most three decimals count for seconds, none for milliseconds.
  const size_t point = number.find('.');
  const std::string_view whole = number.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  // At most nine whole digits, so the whole part times 1000 stays far inside uint64_t.
  if (whole.size() > 9) return std::nullopt;
  uint64_t value = 0;
  for (char c : whole) value = value * 10 + static_cast<uint64_t>(c - '0');
  value *= static_cast<uint64_t>(scale);
  uint64_t part = 0;
  // `place` starts at the unit's scale and drops tenfold per decimal, reaching 0 after three
  // decimals for seconds and at once for milliseconds, so later digits add nothing: "2.5s" gives
  // 2000 + 500 = "2500", "1.2345s" gives "1234", "1.5ms" gives "1".
  uint64_t place = static_cast<uint64_t>(scale);
  for (char c : fraction) {
    place /= 10;
    part += static_cast<uint64_t>(c - '0') * place;
  }
  return std::to_string(value + part);
}

// A label is any non-empty text without space, tab, square brackets or an asterisk.
bool IsLabelName(std::string_view name) {
  if (name.empty()) return false;
  return name.find_first_of(" \t[]*") == std::string_view::npos;
}

// Fills a Command from a command's arguments; one member for each way the
// commands read theirs.
class CommandReader {
 public:
  // Holds references to both; errors go through `arguments_`, and fields go into `command_`.
  CommandReader(Arguments& arguments, Command& command) : arguments_(arguments), command_(command) {}

  // No words and no options.
  void Plain(CommandKind kind) {
    arguments_.Expect(0, 0);
    command_.Kind = kind;
  }

  void Span(CommandKind kind, SpanKind span) {
    Plain(kind);
    command_.Span = span;
  }

  // Number stays at its default when the word is missing, since Expect has already reported that.
  void Numbered(CommandKind kind, int maximum, const std::string& what) {
    arguments_.Expect(1, 1);
    command_.Kind = kind;
    if (const CommandToken* token = arguments_.Positional(0))
      command_.Number = arguments_.Number(*token, 0, maximum, what);
  }

  // A wait is counted in milliseconds; a number written with a unit, as
  // authors used to seconds write it, gets the plain number to use instead.
  void Wait() {
    arguments_.Expect(1, 1);
    command_.Kind = CommandKind::Wait;
    const CommandToken* token = arguments_.Positional(0);
    // After a failed Expect, the unit check is skipped so that one mistake brings one message.
    if (token == nullptr || arguments_.Failed()) return;
    if (const std::optional<std::string> milliseconds = MillisecondsWithUnit(token->Text)) {
      // The length test comes first, so stoi only sees at most five digits: "2s" gives "2000" and
      // the message suggests [wait 2000], while "90s" gives "90000" and the message says it is too
      // long.
      const bool fits = milliseconds->size() < 6 && std::stoi(*milliseconds) <= 65535;
      arguments_.Fail(token->Column,
                      fits ? "[wait] counts milliseconds and takes a plain number: write [wait " +
                                 *milliseconds + "] for " + token->Text
                           : "[wait] counts milliseconds, 0 to 65535 (about a minute); " + token->Text +
                                 " is " + *milliseconds + " milliseconds");
      // A number with a unit is always refused, even when it would fit.
      return;
    }
    command_.Number = arguments_.Number(*token, 0, 65535, "the wait");
  }

  void Group() {
    Numbered(CommandKind::SpanStart, 255, "group");
    command_.Span = SpanKind::Group;
  }

  void Align(Alignment alignment) {
    Plain(CommandKind::Align);
    command_.Align = alignment;
  }

  void Mode() {
    arguments_.Expect(1, 1);
    command_.Kind = CommandKind::Mode;
    const CommandToken* token = arguments_.Positional(0);
    if (token == nullptr || arguments_.Failed()) return;
    // Mode names match exactly and are case-sensitive.
    static const std::pair<std::string_view, ModeName> kModes[] = {{"normal", ModeName::Normal},
                                                                   {"still", ModeName::Still},
                                                                   {"memo", ModeName::Memo},
                                                                   {"timed", ModeName::Timed}};
    for (const auto& [modeName, mode] : kModes) {
      if (token->Text == modeName) {
        command_.Mode = mode;
        return;
      }
    }
    arguments_.Fail(token->Column, "unknown mode '" + token->Text + "': use normal, still, memo or timed");
  }

  void Space() {
    arguments_.Expect(0, 1);
    command_.Kind = CommandKind::Space;
    // Without a word the count is 1; a given count must be 1 to 256.
    command_.Number = 1;
    if (const CommandToken* token = arguments_.Positional(0))
      command_.Number = arguments_.Number(*token, 1, 256, "the count");
  }

  // [choice], [jump] and [click-target]: one label name.
  void Labelled(CommandKind kind, SpanKind span = SpanKind::Group) {
    command_.Kind = kind;
    command_.Span = span;
    arguments_.Expect(1, 1);
    const CommandToken* token = arguments_.Positional(0);
    if (arguments_.Failed() || token == nullptr) return;
    if (!IsLabelName(token->Text)) {
      arguments_.Fail(token->Column, "'" + token->Text + "' is not a label name");
      return;
    }
    command_.Label = token->Text;
  }

  void Page(SpanKind span) {
    arguments_.Expect(0, 1);
    command_.Kind = CommandKind::SpanStart;
    command_.Span = span;
    if (const CommandToken* token = arguments_.Positional(0)) {
      // Only the exact word "lit" counts; any other word is reported, unless Expect already
      // reported a problem with the words.
      if (token->Text == "lit") {
        command_.Lit = true;
      } else if (!arguments_.Failed()) {
        arguments_.Fail(token->Column, "[" + arguments_.Name() + "] takes only the word 'lit'; '" +
                                           token->Text + "' is unknown");
      }
    }
  }

  // memo-a passes 0 and memo-b passes 1; MemoGroup stays unset without a group= option.
  void MemoList(int pageNumber) {
    arguments_.Expect(0, 0, {"group"});
    command_.Kind = CommandKind::MemoList;
    command_.Number = pageNumber;
    if (const CommandToken* group = arguments_.Option("group"))
      command_.MemoGroup = arguments_.Number(*group, 0, 255, "group");
  }

  void Picture() {
    // Any number of words here: more than one is a file name with spaces,
    // which needs its own message.
    arguments_.Expect(0, SIZE_MAX, {"file", "layer", "x", "y", "step"});
    command_.Kind = CommandKind::Picture;
    const CommandToken* file = arguments_.Option("file");
    const CommandToken* positional = arguments_.Positional(0);
    // The name comes as file= or as the first word, never both, and never as two words; [picture
    // my moon.png] is reported at "moon.png", and the message quotes the joined name "my
    // moon.png".
    if ((file && positional) || arguments_.Positional(1) != nullptr) {
      std::string name = file ? file->Text : "";
      for (size_t i = 0; const CommandToken* word = arguments_.Positional(i); ++i)
        name += (name.empty() ? "" : " ") + word->Text;
      arguments_.Fail((file ? positional : arguments_.Positional(1))->Column,
                      "[picture] reads more than one file name here; a name with spaces needs quotes, as in "
                      "[picture \"" +
                          name + "\"]");
    } else if (!file && !positional) {
      // Expect(0, ...) can still fail on an unknown option, and then this second message is left
      // out.
      if (!arguments_.Failed()) arguments_.Fail(arguments_.Column(), "[picture] needs " + arguments_.Usage());
    } else {
      command_.File = (file ? file : positional)->Text;
      // An empty name comes from a quoted "" or from a bare "file=".
      if (command_.File.empty())
        arguments_.Fail((file ? file : positional)->Column, "[picture] has an empty file name");
    }
    // x and y are the picture's place and must lie on the page, 0 to PageWidth - 1 and 0 to
    // PageHeight - 1.
    if (const CommandToken* x = arguments_.Option("x"))
      command_.X = arguments_.Number(*x, 0, PageWidth - 1, "x");
    if (const CommandToken* y = arguments_.Option("y"))
      command_.Y = arguments_.Number(*y, 0, PageHeight - 1, "y");
    LayerAndStep();
  }

  void Clear() {
    arguments_.Expect(0, 0, {"layer", "step"});
    command_.Kind = CommandKind::ClearLayer;
    LayerAndStep();
  }

 private:
  // Shared by [picture] and [clear]: layer 0 to PictureLayerCount - 1, step 0 to 255; an option
  // that is missing leaves the Command's default.
  void LayerAndStep() {
    if (const CommandToken* layer = arguments_.Option("layer"))
      command_.Layer = arguments_.Number(*layer, 0, PictureLayerCount - 1, "layer");
    if (const CommandToken* step = arguments_.Option("step"))
      command_.Step = arguments_.Number(*step, 0, 255, "step");
  }

  Arguments& arguments_;
  Command& command_;
};

// Read is a plain function pointer; the table's lambdas capture nothing and convert to it, which
// lets kCommands be constexpr.
struct CommandEntry {
  std::string_view Name;
  void (*Read)(CommandReader& reader);
  std::string_view Usage;  // what a command that needs arguments is missing without them
};

// Every command, with how it reads its arguments. The names also serve the
// suggestion for a misspelt command, which takes the first closest one.
constexpr CommandEntry kCommands[] = {
    {"stop", [](CommandReader& r) { r.Plain(CommandKind::Stop); }, {}},
    {"halt", [](CommandReader& r) { r.Plain(CommandKind::Halt); }, {}},
    {"wait", [](CommandReader& r) { r.Wait(); }, "a number of milliseconds, as in [wait 500]"},
    {"reset-timer", [](CommandReader& r) { r.Plain(CommandKind::ResetTimer); }, {}},
    {"mode", [](CommandReader& r) { r.Mode(); },
     "a mode: [mode normal], [mode still], [mode memo] or [mode timed]"},
    {"left", [](CommandReader& r) { r.Align(Alignment::Left); }, {}},
    {"justify", [](CommandReader& r) { r.Align(Alignment::Justify); }, {}},
    {"centre", [](CommandReader& r) { r.Align(Alignment::Centre); }, {}},
    {"center", [](CommandReader& r) { r.Align(Alignment::Centre); }, {}},
    {"right", [](CommandReader& r) { r.Align(Alignment::Right); }, {}},
    {"space", [](CommandReader& r) { r.Space(); }, {}},
    {"choice", [](CommandReader& r) { r.Labelled(CommandKind::SpanStart, SpanKind::Choice); },
     "the label it leads to, as in [choice garden] with *garden elsewhere in the block"},
    {"/choice", [](CommandReader& r) { r.Span(CommandKind::SpanEnd, SpanKind::Choice); }, {}},
    {"jump", [](CommandReader& r) { r.Labelled(CommandKind::Jump); },
     "the label it goes to, as in [jump garden]"},
    {"click-target", [](CommandReader& r) { r.Labelled(CommandKind::ClickTarget); },
     "the label a click goes to, as in [click-target skip]"},
    {"group", [](CommandReader& r) { r.Group(); }, "a group number, as in [group 3]"},
    {"/group", [](CommandReader& r) { r.Span(CommandKind::SpanEnd, SpanKind::Group); }, {}},
    {"pick", [](CommandReader& r) { r.Span(CommandKind::SpanStart, SpanKind::Pick); }, {}},
    {"/pick", [](CommandReader& r) { r.Span(CommandKind::SpanEnd, SpanKind::Pick); }, {}},
    {"delete", [](CommandReader& r) { r.Span(CommandKind::SpanStart, SpanKind::Delete); }, {}},
    {"/delete", [](CommandReader& r) { r.Span(CommandKind::SpanEnd, SpanKind::Delete); }, {}},
    {"page-a", [](CommandReader& r) { r.Page(SpanKind::PageA); }, {}},
    {"/page-a", [](CommandReader& r) { r.Span(CommandKind::SpanEnd, SpanKind::PageA); }, {}},
    {"page-b", [](CommandReader& r) { r.Page(SpanKind::PageB); }, {}},
    {"/page-b", [](CommandReader& r) { r.Span(CommandKind::SpanEnd, SpanKind::PageB); }, {}},
    {"memo-a", [](CommandReader& r) { r.MemoList(0); }, {}},
    {"memo-b", [](CommandReader& r) { r.MemoList(1); }, {}},
    {"memo-save", [](CommandReader& r) { r.Plain(CommandKind::SaveMemos); }, {}},
    {"picture", [](CommandReader& r) { r.Picture(); },
     "a file, as in [picture file=moon.png layer=1 x=0 y=0 step=8]"},
    {"clear", [](CommandReader& r) { r.Clear(); }, {}},
    {"layer-limit", [](CommandReader& r) { r.Numbered(CommandKind::LayerLimit, 255, "the limit"); },
     "a strength from 0 to 255, as in [layer-limit 128]"},
    {"play", [](CommandReader& r) { r.Numbered(CommandKind::PlayTrack, 255, "track"); },
     "a track number, as in [play 3]"},
    {"loop", [](CommandReader& r) { r.Numbered(CommandKind::LoopTrack, 255, "track"); },
     "a track number, as in [loop 3]"},
    {"block", [](CommandReader& r) { r.Numbered(CommandKind::ChangeBlock, 255, "block"); },
     "a block number, as in [block 2]"},
    {"resume", [](CommandReader& r) { r.Plain(CommandKind::ResumeBlock); }, {}},
    {"nop", [](CommandReader& r) { r.Plain(CommandKind::Nop); }, {}},
};

// Linear search, exact and case-sensitive; "centre" and "center" are separate entries that read
// the same way.
const CommandEntry* FindCommand(std::string_view name) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.Name == name) return &entry;
  }
  return nullptr;
}

// Built at compile time, in the same order and size as kCommands.
constexpr auto kCommandNames = [] {
  std::array<std::string_view, std::size(kCommands)> names{};
  for (size_t i = 0; i < names.size(); ++i) names[i] = kCommands[i].Name;
  return names;
}();

std::string Suggestion(std::string_view name) {
  const std::string_view best = cli::ClosestName(name, kCommandNames);
  // An empty best name means nothing is close enough, and no suggestion is added.
  return best.empty() ? "" : "; did you mean [" + std::string(best) + "]?";
}

}  // namespace

bool IsCommandName(std::string_view name) {
  return FindCommand(name) != nullptr;
}

std::optional<Command> ReadCommand(const std::vector<CommandToken>& tokens, int line, int openColumn,
                                   std::vector<SourceError>& errors) {
  // No tokens means no command, and no error is recorded.
  if (tokens.empty()) return std::nullopt;
  const CommandEntry* entry = FindCommand(tokens[0].Text);
  // An unknown name still gets an Arguments, since its Fail is what records the error at the
  // opening bracket.
  Arguments arguments(tokens, entry ? entry->Usage : std::string_view(), line, openColumn, errors);
  Command command;
  command.Name = arguments.Name();
  if (entry == nullptr) {
    arguments.Fail(arguments.Column(), "unknown command [" + command.Name + "]" + Suggestion(command.Name));
    return std::nullopt;
  }
  CommandReader reader(arguments, command);
  entry->Read(reader);
  // Each error is already in `errors`; a Command with any failed argument is dropped whole.
  if (arguments.Failed()) return std::nullopt;
  return command;
}

}  // namespace washi::scene
