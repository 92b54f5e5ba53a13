/*
 * Decodes one UTF-8 character at a time and encodes code points back. DecodeUtf8 learns the length
 * and payload bits from the lead byte, folds in six bits from each continuation byte, then rejects
 * overlong, surrogate and too-large values.
 */
#include "format/utf8.h"

#include <cstdio>

namespace washi {

char32_t DecodeUtf8(std::string_view text, size_t& at) {
  // The caller must pass at < text.size(); text[at] is read without a check.
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    // Each length has a smallest value; C0 80 decodes to 0, below 0x80, and is rejected as
    // overlong.
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    smallest = 0x10000;
  } else {
    // A lone continuation byte (0x80..0xBF) or a lead of 0xF8 or above lands here.
    ++at;
    return InvalidCharacter;
  }
  // A sequence running past the text's end counts as malformed.
  if (at + length > text.size()) {
    ++at;
    return InvalidCharacter;
  }
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return InvalidCharacter;
    }
    value = (value << 6) | (next & 0x3F);
  }
  // ED A0 80 decodes to 0xD800, a surrogate, and is rejected.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++at;
    return InvalidCharacter;
  }
  at += length;
  return value;
}

// The byte count follows the value's range: U+3042 is below 0x10000, giving E3 81 82.
std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out += EncodeUtf8(c);
  return out;
}

std::string CodePointName(char32_t character) {
  char name[16];
  // %04X pads to four hex digits at least, so U+1F600 shows all five.
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

}  // namespace washi
