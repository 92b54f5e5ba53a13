/*
 * Parses a JSON text into a tree of JsonValue by recursive descent. JsonReader walks one borrowed
 * string with a single position: each Value call consumes exactly one value, nested values are
 * read by recursion, and Read then requires that only whitespace follows. Every error throws
 * std::runtime_error carrying the byte offset reached. Lookups through operator[] throw on a
 * missing key, so a test stops on a missing field instead of reading a default.
 */
#pragma once

// Just enough JSON to read `washi render`'s state dumps in tests.

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace washi::testing {

struct JsonValue {
  enum class Type { Null, Boolean, Number, String, Array, Object } type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  const JsonValue& operator[](const std::string& key) const {
    const auto it = members.find(key);
    // Throwing here makes a missing dump field end the test with its name, instead of quietly
    // yielding a Null value.
    if (it == members.end()) throw std::runtime_error("no key " + key);
    return it->second;
  }
  bool Has(const std::string& key) const { return members.count(key) != 0; }
  // Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
  int Int() const { return static_cast<int>(number); }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : text_(text) {}

  JsonValue Read() {
    JsonValue value = Value();
    Skip();
    // A second value or stray text after the first is refused, not ignored.
    if (at_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(at_));
  }
  void Skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool Take(char c) {
    Skip();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected ") + c);
  }

  std::string String() {
    Expect('"');
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
        const char escaped = text_[++at_];
        out += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        ++at_;
      } else {
        out += text_[at_++];
      }
    }
    Expect('"');
    return out;
  }

  JsonValue Value() {
    Skip();
    JsonValue value;
    if (at_ >= text_.size()) Fail("unexpected end");
    const char c = text_[at_];
    if (c == '{') {
      ++at_;
      value.type = JsonValue::Type::Object;
      // An empty object returns here, so the loop below never reads '}' as a key.
      if (Take('}')) return value;
      do {
        Skip();
        std::string key = String();
        Expect(':');
        // A repeated key keeps the value that comes last.
        value.members[key] = Value();
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++at_;
      value.type = JsonValue::Type::Array;
      if (Take(']')) return value;
      do value.items.push_back(Value());
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      value.type = JsonValue::Type::String;
      value.text = String();
    } else if (text_.compare(at_, 4, "true") == 0 || text_.compare(at_, 5, "false") == 0) {
      value.type = JsonValue::Type::Boolean;
      value.boolean = c == 't';
      at_ += value.boolean ? 4 : 5;
    } else if (text_.compare(at_, 4, "null") == 0) {
      at_ += 4;
    } else {
      char* end = nullptr;
      value.type = JsonValue::Type::Number;
      // The value ends where strtod stops; if it consumes nothing, no number starts here.
      value.number = std::strtod(text_.c_str() + at_, &end);
      if (end == text_.c_str() + at_) Fail("not a value");
      at_ = static_cast<size_t>(end - text_.c_str());
    }
    return value;
  }

  // A reference: the string given to the constructor must outlive the reader.
  const std::string& text_;
  size_t at_ = 0;
};

}  // namespace washi::testing
