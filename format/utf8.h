#pragma once

// UTF-8, the encoding of scene sources, of the legend's texts and of every
// message: decoding with a clear signal for malformed bytes, and encoding.

#include <cstddef>
#include <string>
#include <string_view>

namespace washi {

// Returned by DecodeUtf8 for a malformed or truncated sequence.
inline constexpr char32_t InvalidCharacter = 0xFFFFFFFF;

// Decodes the character starting at text[at] and moves `at` past it. A
// malformed sequence yields InvalidCharacter and moves `at` by one byte, so a
// caller can report it and carry on. Overlong forms, surrogates and values
// above U+10FFFF count as malformed.
char32_t DecodeUtf8(std::string_view text, size_t& at);

std::string EncodeUtf8(char32_t character);
std::string EncodeUtf8(std::u32string_view text);

// "U+3042" style name, for messages about characters that may not print.
std::string CodePointName(char32_t character);

}  // namespace washi
