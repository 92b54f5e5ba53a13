/*
 * Turns one block's source text into a flat list of statements, plus errors and warnings.
 * SplitLines decodes the UTF-8 into numbered lines. LineParser sorts each line into blank, comment
 * (;), label (*name) or text; in text it splits out characters, spaces, bracket commands and ruby.
 * A line's statements gather in a shared pending list and reach the output only when the line is
 * done, because a trailing 《reading》 takes back the kanji added before it and a line of commands
 * only drops its spaces. Doubling [, ｜ or 《 writes the mark itself as text.
 */
#include "tools/compiler/scene_parser.h"

#include <algorithm>
#include <optional>

#include "format/utf8.h"
#include "tools/compiler/line_break_rules.h"
#include "tools/compiler/scene_commands.h"

namespace washi::scene {

namespace {

constexpr char32_t kRubyBaseMark = U'｜';
constexpr char32_t kRubyOpen = U'《';
constexpr char32_t kRubyClose = U'》';
constexpr char32_t kFullWidthOpen = U'［';
constexpr char32_t kFullWidthClose = U'］';

// A full-width form of ASCII (an input method's ｓｔｏｐ or ５００) as the
// ASCII character, the ideographic space as a space; else the character.
char32_t NarrowForm(char32_t c) {
  // Full-width ASCII sits 0xFEE0 above ASCII: ！ (U+FF01) becomes ! (U+0021), ｓ becomes s.
  if (c >= U'！' && c <= U'～') return c - 0xFEE0;
  if (c == U'\u3000') return U' ';
  return c;
}

bool IsBlank(char32_t c) {
  return c == U' ' || c == U'\t';
}

// One source line, decoded; columns are indexes + 1.
struct Line {
  // Counted from 1, empty lines included, so positions match the author's editor.
  int number = 0;
  std::u32string text;
};

class LineParser {
 public:
  // `pending` is scratch space, empty between lines, shared by them so that
  // a line does not allocate its own.
  LineParser(const Line& line, ParsedSource& out, std::vector<Statement>& pending)
      : line_(line), text_(line.text), out_(out), pending_(pending) {}

  // Blanks are trimmed from both ends; end_ keeps the trimmed end, so every scan below stops
  // before trailing blanks.
  void Parse() {
    size_t begin = 0;
    size_t end = text_.size();
    while (end > 0 && IsBlank(text_[end - 1])) --end;
    while (begin < end && IsBlank(text_[begin])) ++begin;
    end_ = end;
    if (begin == end) {
      // A blank line is its own statement, at column 1, and is flushed at once.
      Add(StatementKind::BlankLine, 0);
      return;
    }
    // Only a ; as the first non-blank character makes a comment; a ; later in a line is text.
    if (text_[begin] == U';') return;  // a comment line
    if (text_[begin] == U'*') {
      ParseLabel(begin);
      return;
    }
    ParseText(begin);
  }

 private:
  SourcePosition At(size_t index) const { return {line_.number, static_cast<int>(index) + 1}; }

  void Fail(size_t index, const std::string& message) { out_.Errors.push_back({At(index), message}); }

  // Returns the new statement so that callers can fill in its fields.
  Statement& Add(StatementKind kind, size_t index) {
    Statement statement;
    statement.Kind = kind;
    statement.Position = At(index);
    pending_.push_back(std::move(statement));
    if (kind == StatementKind::BlankLine) Flush();
    return pending_.back();
  }

  void Flush() {
    for (Statement& statement : pending_) out_.Statements.push_back(std::move(statement));
    pending_.clear();
  }

  // The name is the rest of the trimmed line with leading blanks dropped, so "* garden" names the
  // label garden.
  void ParseLabel(size_t begin) {
    std::u32string name = text_.substr(begin + 1, end_ - begin - 1);
    while (!name.empty() && IsBlank(name.front())) name.erase(name.begin());
    if (name.empty()) {
      Fail(begin, "a label needs a name after its *, as in *garden");
      return;
    }
    for (char32_t c : name) {
      if (IsBlank(c) || c == U'[' || c == U']' || c == U'*') {
        Fail(begin, "a label name cannot hold spaces, brackets or *: '" + EncodeUtf8(name) + "'");
        return;
      }
    }
    Add(StatementKind::Label, begin).Label = EncodeUtf8(name);
    Flush();
  }

  // hasText records whether the line draws anything; it decides between ending with LineEnd and
  // dropping the line's plain spaces.
  void ParseText(size_t index) {
    bool hasText = false;
    while (index < end_) {
      const char32_t c = text_[index];
      const bool doubled = index + 1 < end_ && text_[index + 1] == c;
      if (c == U'[' && doubled) {
        AddCharacter(c, index);
        hasText = true;
        index += 2;
      } else if (c == U'[') {
        const std::optional<size_t> next = ParseCommand(index, hasText);
        // When a command cannot be read the rest of the line is skipped; what came before it is
        // still flushed below.
        if (!next) break;
        index = *next;
      } else if ((c == kRubyBaseMark || c == kRubyOpen) && doubled) {
        AddCharacter(c, index);
        hasText = true;
        index += 2;
      } else if (c == kRubyBaseMark) {
        const std::optional<size_t> next = ParseMarkedRuby(index);
        if (!next) break;
        hasText = true;
        index = *next;
      } else if (c == kRubyOpen) {
        const std::optional<size_t> next = ParseTrailingRuby(index);
        if (!next) break;
        hasText = true;
        index = *next;
      } else if (IsBlank(c)) {
        Add(StatementKind::Space, index);
        ++index;
      } else if (c < 0x20 || c == 0x7F || c == InvalidCharacter) {
        if (c == InvalidCharacter) {
          Fail(index, "the text is not valid UTF-8 here");
        } else {
          Fail(index, "control character " + CodePointName(c) + " in text");
        }
        ++index;
      } else {
        if (c == kFullWidthOpen) WarnOfFullWidthCommand(index);
        AddCharacter(c, index);
        hasText = true;
        ++index;
      }
    }
    if (hasText) {
      Add(StatementKind::LineEnd, end_);
    } else {
      // A line of commands only: its spaces only separate the commands.
      std::erase_if(pending_,
                    [](const Statement& s) { return s.Kind == StatementKind::Space && !s.Character; });
    }
    Flush();
  }

  // ［stop］ typed with an input method still on is text to the parser, and
  // would be drawn as it stands: worth a word when it reads as a command.
  void WarnOfFullWidthCommand(size_t open) {
    // The ］ must be on the same line; any character in between that narrows to nothing printable
    // in ASCII means no warning. For ［ＳＴＯＰ］ the text narrows to "STOP", the name lower-cases to
    // "stop", and the warning suggests [stop]. Only the name is lower-cased; arguments are quoted
    // as typed.
    const size_t close = text_.find(kFullWidthClose, open + 1);
    if (close == std::u32string::npos || close >= end_) return;
    std::string command;
    for (size_t i = open + 1; i < close; ++i) {
      const char32_t c = NarrowForm(text_[i]);
      if (c < 0x20 || c >= 0x7F) return;
      command += static_cast<char>(c);
    }
    const size_t first = command.find_first_not_of(' ');
    if (first == std::string::npos) return;
    command.erase(0, first);
    command.erase(command.find_last_not_of(' ') + 1);
    std::string name = command.substr(0, command.find(' '));
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (!IsCommandName(name)) return;
    command.replace(0, name.size(), name);
    out_.Warnings.push_back(
        {At(open), EncodeUtf8(text_.substr(open, close + 1 - open)) +
                       " is written with full-width brackets, so it is drawn as text; did "
                       "you mean [" +
                       command + "]?"});
  }

  void AddCharacter(char32_t c, size_t index) { Add(StatementKind::Character, index).Character = c; }

  // Returns the index after the command, or nothing when the rest of the
  // line cannot be read.
  std::optional<size_t> ParseCommand(size_t open, bool& hasText) {
    // Tokens are split at blanks. A quoted stretch joins blanks into its token and loses its quote
    // marks; Quoted is set only when the token starts with ". [show "my file.png" 10] gives show,
    // my file.png (Quoted) and 10.
    std::vector<CommandToken> tokens;
    size_t index = open + 1;
    bool closed = false;
    while (index < end_) {
      const char32_t c = text_[index];
      if (c == U']') {
        closed = true;
        break;
      }
      if (IsBlank(c)) {
        ++index;
        continue;
      }
      CommandToken token;
      token.Column = static_cast<int>(index) + 1;
      token.Quoted = c == U'"';
      while (index < end_ && !IsBlank(text_[index]) && text_[index] != U']') {
        if (text_[index] == U'"') {
          const size_t quote = index;
          ++index;
          while (index < end_ && text_[index] != U'"') token.Text += EncodeUtf8(text_[index++]);
          if (index >= end_) {
            Fail(quote, "this \" has no closing \" on its line");
            return std::nullopt;
          }
          ++index;
        } else if (text_[index] == U'[') {
          Fail(index, "a [ inside a command; close the command with ] first");
          return std::nullopt;
        } else {
          token.Text += EncodeUtf8(text_[index++]);
        }
      }
      tokens.push_back(std::move(token));
    }
    if (!closed) {
      Fail(open, "this [ has no closing ] on its line (write [[ for a bracket in the text)");
      return std::nullopt;
    }
    // Reported, but the line goes on after the ].
    if (tokens.empty()) {
      Fail(open, "an empty command []");
      return index + 1;
    }
    if (std::optional<Command> command =
            ReadCommand(tokens, line_.number, static_cast<int>(open) + 1, out_.Errors)) {
      // [space N] becomes N marked spaces and counts as text, so even a line of commands that asks
      // for spaces keeps them and ends with LineEnd.
      if (command->Kind == CommandKind::Space) {
        for (int i = 0; i < command->Number; ++i) {
          // Marked so that a line of commands keeps the spaces it asked for.
          Add(StatementKind::Space, open).Character = U' ';
        }
        hasText = true;
      } else {
        Add(StatementKind::Command, open).Cmd = std::move(*command);
      }
    }
    return index + 1;
  }

  // Reads 《reading》 starting at `open`; returns the reading and moves
  // `next` past the closing mark.
  std::optional<std::u32string> ParseReading(size_t open, size_t& next) {
    // The reading runs to the first 》 on the line; a blank, [, 《 or ｜ inside it is an error.
    size_t index = open + 1;
    std::u32string reading;
    while (index < end_ && text_[index] != kRubyClose) {
      const char32_t c = text_[index];
      if (c == U'[' || c == kRubyOpen || c == kRubyBaseMark || IsBlank(c)) {
        Fail(index, "a ruby reading holds only the characters of the reading");
        return std::nullopt;
      }
      if (c < 0x20 || c == InvalidCharacter) {
        Fail(index, "the text is not valid UTF-8 here");
        return std::nullopt;
      }
      reading += c;
      ++index;
    }
    if (index >= end_) {
      Fail(open, "this 《 has no closing 》 on its line (write 《《 for the mark itself)");
      return std::nullopt;
    }
    if (reading.empty()) {
      Fail(open, "an empty ruby reading 《》");
      return std::nullopt;
    }
    next = index + 1;
    return reading;
  }

  // The length counts code points: a reading of four kana is 4.
  bool CheckRubyLength(size_t at, const std::u32string& text, const char* what) {
    if (text.size() <= static_cast<size_t>(RubyCapacity)) return true;
    Fail(at, std::string("the ruby ") + what + " '" + EncodeUtf8(text) + "' is " +
                 std::to_string(text.size()) + " characters long; at most " + std::to_string(RubyCapacity) +
                 " fit");
    return false;
  }

  // The base runs from after ｜ up to 《: ｜今日《きょう》 gives base 今日 and reading きょう.
  std::optional<size_t> ParseMarkedRuby(size_t mark) {
    size_t index = mark + 1;
    std::u32string base;
    while (index < end_ && text_[index] != kRubyOpen) {
      const char32_t c = text_[index];
      if (c == U'[' || c == kRubyBaseMark || c == kRubyClose || IsBlank(c) || c < 0x20 ||
          c == InvalidCharacter) {
        Fail(mark,
             "｜ must be followed by the base text and its 《reading》 (write ｜｜ for the mark itself)");
        return std::nullopt;
      }
      base += c;
      ++index;
    }
    if (index >= end_ || base.empty()) {
      Fail(mark, "｜ must be followed by the base text and its 《reading》 (write ｜｜ for the mark itself)");
      return std::nullopt;
    }
    size_t next = 0;
    std::optional<std::u32string> reading = ParseReading(index, next);
    if (!reading) return std::nullopt;
    // A base or reading that is too long is reported and leaves no statement, but parsing
    // continues after the 》.
    if (CheckRubyLength(mark, base, "base") && CheckRubyLength(index, *reading, "reading")) {
      Statement& ruby = Add(StatementKind::Ruby, mark);
      ruby.Base = std::move(base);
      ruby.Reading = std::move(*reading);
    }
    return next;
  }

  std::optional<size_t> ParseTrailingRuby(size_t open) {
    // The base is the run of kanji written just before the 《.
    size_t first = pending_.size();
    while (first > 0 && pending_[first - 1].Kind == StatementKind::Character &&
           IsKanji(pending_[first - 1].Character) &&
           static_cast<size_t>(pending_[first - 1].Position.Column) == open - (pending_.size() - first)) {
      --first;
    }
    if (first == pending_.size()) {
      Fail(open,
           "《 follows no kanji; write ｜ before the text the reading belongs to, as in ｜今日《きょう》");
      return std::nullopt;
    }
    std::u32string base;
    for (size_t i = first; i < pending_.size(); ++i) base += pending_[i].Character;
    const SourcePosition position = pending_[first].Position;
    // The base characters leave the pending list; the Ruby statement added below replaces them at
    // the base's own position.
    pending_.resize(first);
    size_t next = 0;
    std::optional<std::u32string> reading = ParseReading(open, next);
    if (!reading) return std::nullopt;
    // Columns are indexes + 1, so this is the base's first index again.
    const size_t baseIndex = static_cast<size_t>(position.Column) - 1;
    if (CheckRubyLength(baseIndex, base, "base") && CheckRubyLength(open, *reading, "reading")) {
      Statement& ruby = Add(StatementKind::Ruby, baseIndex);
      ruby.Base = std::move(base);
      ruby.Reading = std::move(*reading);
    }
    return next;
  }

  const Line& line_;
  const std::u32string& text_;
  ParsedSource& out_;
  size_t end_ = 0;
  std::vector<Statement>& pending_;
};

// A leading byte-order mark is skipped and a \r before each \n dropped. A last line without a
// newline is kept only when it has text. DecodeUtf8 moves `at` past each character it reads.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  Line line;
  line.number = 1;
  size_t at = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;  // a byte-order mark
  while (at < text.size()) {
    if (text[at] == '\n') {
      if (!line.text.empty() && line.text.back() == U'\r') line.text.pop_back();
      lines.push_back(std::move(line));
      line = Line{};
      line.number = static_cast<int>(lines.size()) + 1;
      ++at;
      continue;
    }
    line.text += DecodeUtf8(text, at);
  }
  if (!line.text.empty() && line.text.back() == U'\r') line.text.pop_back();
  if (!line.text.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

ParsedSource ParseSceneSource(std::string_view text) {
  ParsedSource out;
  // About a statement a character; reserved up to a size any hand-written
  // block stays under, so that growing the list does not move it again and again.
  out.Statements.reserve(std::min<size_t>(text.size(), size_t{1} << 14));
  std::vector<Statement> pending;
  for (const Line& line : SplitLines(text)) {
    LineParser(line, out, pending).Parse();
    // Keeps pending empty between lines, as the LineParser constructor requires.
    pending.clear();
  }
  return out;
}

}  // namespace washi::scene
