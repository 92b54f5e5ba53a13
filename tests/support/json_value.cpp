/*
 * Parses the small JSON subset the tests read into JsonValue trees, using a recursive-descent
 * Parser that walks one string by byte offset. Objects keep their keys in order of appearance as
 * well as in a map. Numbers are read only as 64-bit integers. Every parse or lookup error is a
 * std::runtime_error, and parse errors name the byte offset where they were found.
 */
#include "tests/support/json_value.h"

#include <stdexcept>

namespace washi::testing {

namespace {

// at_ only moves forward, and each Parse method leaves it just past what it read.
class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  JsonValue ParseDocument() {
    JsonValue value = ParseValue();
    SkipSpace();
    // Only whitespace may follow the value: "1 2" reads 1, then fails here at byte 2.
    if (at_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at byte " + std::to_string(at_));
  }
  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  // Skips whitespace before matching, so callers can test for a delimiter directly; on a mismatch
  // at_ rests on the next non-space byte.
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected '") + c + "'");
  }
  // Does not skip space: ParseValue has already skipped it and checked that at_ lies inside the
  // text.
  bool TakeWord(const char* word) {
    const std::string w(word);
    if (text_.compare(at_, w.size(), w) == 0) {
      at_ += w.size();
      return true;
    }
    return false;
  }

  std::string ParseString() {
    Expect('"');
    std::string out;
    // If the text ends before the closing quote, the loop stops and the Expect below fails.
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c == '\\') {
        if (at_ >= text_.size()) Fail("unfinished escape");
        const char e = text_[at_++];
        switch (e) {
          case 'n':
            out += '\n';
            break;
          case 't':
            out += '\t';
            break;
          case 'r':
            out += '\r';
            break;
          case 'u': {
            if (at_ + 4 > text_.size()) Fail("short \\u escape");
            const unsigned code = static_cast<unsigned>(std::stoul(text_.substr(at_, 4), nullptr, 16));
            at_ += 4;
            if (code >= 0x80) Fail("only ASCII \\u escapes are read here");
            out += static_cast<char>(code);
            break;
          }
          default:
            out += e;
        }
      } else {
        if (static_cast<unsigned char>(c) < 0x20) Fail("raw control character in a string");
        out += c;
      }
    }
    Expect('"');
    return out;
  }

  JsonValue ParseValue() {
    SkipSpace();
    if (at_ >= text_.size()) Fail("missing value");
    JsonValue value;
    const char c = text_[at_];
    if (c == '{') {
      ++at_;
      value.type = JsonValue::Type::Object;
      if (Take('}')) return value;
      do {
        SkipSpace();
        std::string key = ParseString();
        Expect(':');
        // A repeated key fails instead of overwriting, so keys and members always hold the same
        // names.
        if (value.members.count(key)) Fail("key " + key + " twice");
        value.keys.push_back(key);
        value.members[key] = ParseValue();
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++at_;
      value.type = JsonValue::Type::Array;
      if (Take(']')) return value;
      do {
        value.items.push_back(ParseValue());
      } while (Take(','));
      Expect(']');
    } else if (c == '"') {
      value.type = JsonValue::Type::String;
      value.text = ParseString();
    } else if (TakeWord("null")) {
      value.type = JsonValue::Type::Null;
    } else if (TakeWord("true")) {
      value.type = JsonValue::Type::Bool;
      value.boolean = true;
    } else if (TakeWord("false")) {
      value.type = JsonValue::Type::Bool;
    } else {
      // Anything else must be an integer. For "-12," stoll reads "-12", used is 3 and at_ stops on
      // the comma; a non-digit, such as the ']' after a trailing comma, makes stoll throw, which
      // becomes "bad value".
      size_t used = 0;
      try {
        value.number = std::stoll(text_.substr(at_, 24), &used);
      } catch (const std::exception&) {
        Fail("bad value");
      }
      at_ += used;
      // stoll stops at a '.' or an exponent, so "1.5" would read as 1; finding either next rejects
      // it.
      if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
        Fail("not an integer");
      value.type = JsonValue::Type::Number;
    }
    return value;
  }

  // Held by reference, so the text must outlive the parser, as it does within ParseJson's single
  // call.
  const std::string& text_;
  size_t at_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
  const auto found = members.find(key);
  // members is empty for non-objects, so this one check covers both a wrong type and a missing
  // key.
  if (type != Type::Object || found == members.end()) throw std::runtime_error("JSON: no key " + key);
  return found->second;
}

const JsonValue& JsonValue::operator[](size_t index) const {
  if (type != Type::Array || index >= items.size())
    throw std::runtime_error("JSON: no item " + std::to_string(index));
  return items[index];
}

JsonValue ParseJson(const std::string& text) {
  return Parser(text).ParseDocument();
}

}  // namespace washi::testing
