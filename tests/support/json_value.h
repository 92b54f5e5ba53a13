#pragma once

// Just enough JSON to read the runner's state dumps in tests.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace washi::testing {

struct JsonValue {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  int64_t number = 0;
  std::string text;
  std::vector<JsonValue> items;              // Array
  std::vector<std::string> keys;             // Object, in order
  std::map<std::string, JsonValue> members;  // Object

  const JsonValue& operator[](const std::string& key) const;
  const JsonValue& operator[](size_t index) const;
  bool IsNull() const { return type == Type::Null; }
  int Int() const { return static_cast<int>(number); }
};

// Throws std::runtime_error on malformed input (numbers must be integers).
JsonValue ParseJson(const std::string& text);

}  // namespace washi::testing
