#include "tools/compiler/scene_commands.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "format/limits.h"
#include "format/page.h"

namespace washi::scene {

namespace {

constexpr const char* kCommandNames[] = {
    "stop",    "halt",   "wait",   "reset-timer", "mode",    "left",   "justify",      "centre",
    "center",  "right",  "space",  "choice",      "/choice", "jump",   "click-target", "group",
    "/group",  "pick",   "/pick",  "delete",      "/delete", "page-a", "/page-a",      "page-b",
    "/page-b", "memo-a", "memo-b", "memo-save",   "picture", "clear",  "layer-limit",  "play",
    "loop",    "block",  "resume", "nop",
};

int EditDistance(std::string_view a, std::string_view b) {
  std::vector<int> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string Suggestion(std::string_view name) {
  std::string best;
  int bestDistance = 3;
  for (const char* candidate : kCommandNames) {
    const int distance = EditDistance(name, candidate);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  return best.empty() ? "" : "; did you mean [" + best + "]?";
}

// The arguments of one command: positional words and key=value options.
class Arguments {
 public:
  Arguments(const std::vector<CommandToken>& tokens, int line, int openColumn,
            std::vector<SourceError>& errors)
      : name_(tokens[0].Text), line_(line), errors_(errors), column_(openColumn) {
    for (size_t i = 1; i < tokens.size(); ++i) {
      const CommandToken& token = tokens[i];
      const size_t equals = token.Quoted ? std::string::npos : token.Text.find('=');
      if (equals == std::string::npos) {
        positional_.push_back(token);
      } else {
        CommandToken value = token;
        value.Text = token.Text.substr(equals + 1);
        value.Column = token.Column + static_cast<int>(equals) + 1;
        options_.push_back({token.Text.substr(0, equals), value});
      }
    }
  }

  void Fail(int column, const std::string& message) {
    errors_.push_back({{line_, column}, message});
    failed_ = true;
  }
  bool Failed() const { return failed_; }
  int Column() const { return column_; }
  const std::string& Name() const { return name_; }

  // Checks the number of positional words and that every option is known.
  void Expect(size_t minimum, size_t maximum, std::initializer_list<std::string_view> keys = {}) {
    if (positional_.size() < minimum) {
      Fail(column_, "[" + name_ + "] needs " + Usage());
    } else if (positional_.size() > maximum) {
      const CommandToken& extra = positional_[maximum];
      Fail(extra.Column, maximum == 0 ? "[" + name_ + "] takes no arguments; '" + extra.Text + "' is extra"
                                      : "[" + name_ + "] has an extra argument '" + extra.Text + "'");
    }
    for (const KeyValue& option : options_) {
      if (std::find(keys.begin(), keys.end(), option.key) == keys.end()) {
        Fail(option.value.Column, "[" + name_ + "] has no option '" + option.key + "'");
      }
    }
  }

  const CommandToken* Positional(size_t index) const {
    return index < positional_.size() ? &positional_[index] : nullptr;
  }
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
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (token.Text.empty() || error == std::errc::invalid_argument || stop != end) {
      Fail(token.Column, "[" + name_ + "]: '" + token.Text + "' is not a whole number");
      return minimum;
    }
    if (error == std::errc::result_out_of_range || value < minimum || value > maximum) {
      Fail(token.Column, "[" + name_ + "]: " + what + " " + token.Text + " is out of range; it must be " +
                             std::to_string(minimum) + " to " + std::to_string(maximum));
      return minimum;
    }
    return value;
  }

  std::string Usage() const {
    static const std::pair<std::string_view, std::string_view> kUsage[] = {
        {"wait", "a number of milliseconds, as in [wait 500]"},
        {"mode", "a mode: [mode normal], [mode still], [mode memo] or [mode timed]"},
        {"choice", "the label it leads to, as in [choice garden] with *garden elsewhere in the block"},
        {"jump", "the label it goes to, as in [jump garden]"},
        {"click-target", "the label a click goes to, as in [click-target skip]"},
        {"group", "a group number, as in [group 3]"},
        {"picture", "a file, as in [picture file=moon.png layer=1 x=0 y=0 step=8]"},
        {"layer-limit", "a strength from 0 to 255, as in [layer-limit 128]"},
        {"play", "a track number, as in [play 3]"},
        {"loop", "a track number, as in [loop 3]"},
        {"block", "a block number, as in [block 2]"},
    };
    for (const auto& [command, usage] : kUsage) {
      if (command == name_) return std::string(usage);
    }
    return "an argument";
  }

 private:
  struct KeyValue {
    std::string key;
    CommandToken value;
  };
  std::string name_;
  int line_;
  std::vector<SourceError>& errors_;
  int column_;
  std::vector<CommandToken> positional_;
  std::vector<KeyValue> options_;
  bool failed_ = false;
};

bool IsLabelName(std::string_view name) {
  if (name.empty()) return false;
  return name.find_first_of(" \t[]*") == std::string_view::npos;
}

std::optional<std::string> ReadLabel(Arguments& arguments) {
  arguments.Expect(1, 1);
  const CommandToken* token = arguments.Positional(0);
  if (arguments.Failed() || token == nullptr) return std::nullopt;
  if (!IsLabelName(token->Text)) {
    arguments.Fail(token->Column, "'" + token->Text + "' is not a label name");
    return std::nullopt;
  }
  return token->Text;
}

}  // namespace

std::optional<Command> ReadCommand(const std::vector<CommandToken>& tokens, int line, int openColumn,
                                   std::vector<SourceError>& errors) {
  if (tokens.empty()) return std::nullopt;
  Arguments arguments(tokens, line, openColumn, errors);
  const std::string& name = arguments.Name();
  Command command;
  command.Name = name;

  auto plain = [&](CommandKind kind) {
    arguments.Expect(0, 0);
    command.Kind = kind;
  };
  auto span = [&](CommandKind kind, SpanKind spanKind) {
    arguments.Expect(0, 0);
    command.Kind = kind;
    command.Span = spanKind;
  };
  auto numbered = [&](CommandKind kind, int maximum, const std::string& what) {
    arguments.Expect(1, 1);
    command.Kind = kind;
    if (const CommandToken* token = arguments.Positional(0))
      command.Number = arguments.Number(*token, 0, maximum, what);
  };
  auto align = [&](Alignment alignment) {
    plain(CommandKind::Align);
    command.Align = alignment;
  };
  auto page = [&](SpanKind spanKind) {
    arguments.Expect(0, 1);
    command.Kind = CommandKind::SpanStart;
    command.Span = spanKind;
    if (const CommandToken* token = arguments.Positional(0)) {
      if (token->Text == "lit") {
        command.Lit = true;
      } else if (!arguments.Failed()) {
        arguments.Fail(token->Column,
                       "[" + name + "] takes only the word 'lit'; '" + token->Text + "' is unknown");
      }
    }
  };
  auto memoList = [&](int pageNumber) {
    arguments.Expect(0, 0, {"group"});
    command.Kind = CommandKind::MemoList;
    command.Number = pageNumber;
    if (const CommandToken* group = arguments.Option("group"))
      command.MemoGroup = arguments.Number(*group, 0, 255, "group");
  };
  auto layerAndStep = [&]() {
    if (const CommandToken* layer = arguments.Option("layer"))
      command.Layer = arguments.Number(*layer, 0, PictureLayerCount - 1, "layer");
    if (const CommandToken* step = arguments.Option("step"))
      command.Step = arguments.Number(*step, 0, 255, "step");
  };

  if (name == "stop") {
    plain(CommandKind::Stop);
  } else if (name == "halt") {
    plain(CommandKind::Halt);
  } else if (name == "wait") {
    numbered(CommandKind::Wait, 65535, "the wait");
  } else if (name == "reset-timer") {
    plain(CommandKind::ResetTimer);
  } else if (name == "mode") {
    arguments.Expect(1, 1);
    command.Kind = CommandKind::Mode;
    if (const CommandToken* token = arguments.Positional(0); token && !arguments.Failed()) {
      static const std::pair<std::string_view, ModeName> kModes[] = {{"normal", ModeName::Normal},
                                                                     {"still", ModeName::Still},
                                                                     {"memo", ModeName::Memo},
                                                                     {"timed", ModeName::Timed}};
      bool known = false;
      for (const auto& [modeName, mode] : kModes) {
        if (token->Text == modeName) {
          command.Mode = mode;
          known = true;
        }
      }
      if (!known)
        arguments.Fail(token->Column, "unknown mode '" + token->Text + "': use normal, still, memo or timed");
    }
  } else if (name == "left") {
    align(Alignment::Left);
  } else if (name == "justify") {
    align(Alignment::Justify);
  } else if (name == "centre" || name == "center") {
    align(Alignment::Centre);
  } else if (name == "right") {
    align(Alignment::Right);
  } else if (name == "space") {
    arguments.Expect(0, 1);
    command.Kind = CommandKind::Space;
    command.Number = 1;
    if (const CommandToken* token = arguments.Positional(0))
      command.Number = arguments.Number(*token, 1, 256, "the count");
  } else if (name == "choice") {
    command.Kind = CommandKind::SpanStart;
    command.Span = SpanKind::Choice;
    if (auto label = ReadLabel(arguments)) command.Label = *label;
  } else if (name == "jump") {
    command.Kind = CommandKind::Jump;
    if (auto label = ReadLabel(arguments)) command.Label = *label;
  } else if (name == "click-target") {
    command.Kind = CommandKind::ClickTarget;
    if (auto label = ReadLabel(arguments)) command.Label = *label;
  } else if (name == "group") {
    numbered(CommandKind::SpanStart, 255, "group");
    command.Span = SpanKind::Group;
  } else if (name == "pick") {
    span(CommandKind::SpanStart, SpanKind::Pick);
  } else if (name == "delete") {
    span(CommandKind::SpanStart, SpanKind::Delete);
  } else if (name == "page-a") {
    page(SpanKind::PageA);
  } else if (name == "page-b") {
    page(SpanKind::PageB);
  } else if (name == "/choice") {
    span(CommandKind::SpanEnd, SpanKind::Choice);
  } else if (name == "/group") {
    span(CommandKind::SpanEnd, SpanKind::Group);
  } else if (name == "/pick") {
    span(CommandKind::SpanEnd, SpanKind::Pick);
  } else if (name == "/delete") {
    span(CommandKind::SpanEnd, SpanKind::Delete);
  } else if (name == "/page-a") {
    span(CommandKind::SpanEnd, SpanKind::PageA);
  } else if (name == "/page-b") {
    span(CommandKind::SpanEnd, SpanKind::PageB);
  } else if (name == "memo-a") {
    memoList(0);
  } else if (name == "memo-b") {
    memoList(1);
  } else if (name == "memo-save") {
    plain(CommandKind::SaveMemos);
  } else if (name == "picture") {
    arguments.Expect(0, 1, {"file", "layer", "x", "y", "step"});
    command.Kind = CommandKind::Picture;
    const CommandToken* file = arguments.Option("file");
    const CommandToken* positional = arguments.Positional(0);
    if (file && positional) {
      arguments.Fail(positional->Column, "[picture] names its file twice");
    } else if (!file && !positional) {
      if (!arguments.Failed()) arguments.Fail(arguments.Column(), "[picture] needs " + arguments.Usage());
    } else {
      command.File = (file ? file : positional)->Text;
      if (command.File.empty())
        arguments.Fail((file ? file : positional)->Column, "[picture] has an empty file name");
    }
    if (const CommandToken* x = arguments.Option("x"))
      command.X = arguments.Number(*x, 0, PageWidth - 1, "x");
    if (const CommandToken* y = arguments.Option("y"))
      command.Y = arguments.Number(*y, 0, PageHeight - 1, "y");
    layerAndStep();
  } else if (name == "clear") {
    arguments.Expect(0, 0, {"layer", "step"});
    command.Kind = CommandKind::ClearLayer;
    layerAndStep();
  } else if (name == "layer-limit") {
    numbered(CommandKind::LayerLimit, 255, "the limit");
  } else if (name == "play") {
    numbered(CommandKind::PlayTrack, 255, "track");
  } else if (name == "loop") {
    numbered(CommandKind::LoopTrack, 255, "track");
  } else if (name == "block") {
    numbered(CommandKind::ChangeBlock, 255, "block");
  } else if (name == "resume") {
    plain(CommandKind::ResumeBlock);
  } else if (name == "nop") {
    plain(CommandKind::Nop);
  } else {
    arguments.Fail(arguments.Column(), "unknown command [" + name + "]" + Suggestion(name));
  }
  if (arguments.Failed()) return std::nullopt;
  return command;
}

}  // namespace washi::scene
