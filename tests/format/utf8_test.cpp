/*
 * Tests DecodeUtf8, which reads one character at position at and moves at past it. For a malformed
 * sequence it returns InvalidCharacter and moves one byte, so each following byte is tried again
 * on its own. EncodeUtf8 must be its inverse, and CodePointName formats a code point as U+ and hex
 * digits.
 */
#include "format/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace washi {
namespace {

TEST(DecodeUtf8, ReadsCharactersAndStepsOneByteOverEachMalformedOne) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<char32_t> decoded;
  };
  const char32_t bad = InvalidCharacter;
  // A lead byte cut short gives two bad characters, because after the lead fails its second byte
  // is read as a stray continuation. A surrogate likewise gives one per byte.
  const Case cases[] = {
      {"ASCII", "a~", {U'a', U'~'}},
      {"two, three and four bytes", "é字😀", {U'é', U'字', U'😀'}},
      {"a stray continuation byte",
       "\x80"
       "a",
       {bad, U'a'}},
      {"a lead byte cut short by the end", "\xE5\xAD", {bad, bad}},
      {"a lead byte followed by another character",
       "\xE5"
       "a",
       {bad, U'a'}},
      {"an overlong form", "\xC0\xAF", {bad, bad}},
      {"a surrogate", "\xED\xA0\x80", {bad, bad, bad}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {bad, bad, bad, bad}},
      {"a byte no sequence starts with", "\xFF", {bad}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char32_t> decoded;
    // Each call must advance at, or this loop would not end.
    for (size_t at = 0; at < c.text.size();) decoded.push_back(DecodeUtf8(c.text, at));
    EXPECT_EQ(decoded, c.decoded);
  }
}

TEST(EncodeUtf8, IsTheInverseOfDecoding) {
  // The text includes the edges of each length: U+07FF is the last two-byte character, U+0800 the
  // first three-byte one, and U+10FFFF the highest code point.
  const std::u32string text = U"a\u00E9\u5B57\U0001F600\u0800\u07FF\U0010FFFF";
  const std::string encoded = EncodeUtf8(text);
  std::u32string decoded;
  for (size_t at = 0; at < encoded.size();) decoded += DecodeUtf8(encoded, at);
  EXPECT_EQ(decoded, text);
  EXPECT_EQ(CodePointName(U'\u3042'), "U+3042");
}

}  // namespace
}  // namespace washi
