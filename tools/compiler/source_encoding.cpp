#include "tools/compiler/source_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <optional>

#include "format/utf8.h"

namespace washi::scene {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

// Whole characters and malformed sequences among the bytes above 127.
struct Utf8Census {
  size_t characters = 0;
  size_t malformed = 0;
};

Utf8Census CountUtf8(std::string_view bytes) {
  Utf8Census census;
  for (size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    if (DecodeUtf8(bytes, at) == InvalidCharacter) {
      ++census.malformed;
    } else {
      ++census.characters;
    }
  }
  return census;
}

// The bytes converted to UTF-8, or nothing when they are not wholly valid in
// `encoding` (iconv's name for it) or iconv does not know it.
std::optional<std::string> Convert(std::string_view bytes, const char* encoding) {
  const iconv_t converter = iconv_open("UTF-8", encoding);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::string input(bytes);
  char* in = input.data();
  size_t inLeft = input.size();
  char buffer[4096];
  bool valid = true;
  while (inLeft > 0) {
    char* next = buffer;
    size_t outLeft = sizeof buffer;
    const size_t result = iconv(converter, &in, &inLeft, &next, &outLeft);
    out.append(buffer, static_cast<size_t>(next - buffer));
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      valid = false;  // EILSEQ or EINVAL: a byte that does not belong, or a cut-off character
      break;
    }
  }
  iconv_close(converter);
  if (!valid) return std::nullopt;
  return out;
}

// How much a decoding reads like Japanese text: kana, kanji, Japanese
// punctuation and full-width forms count for it; half-width katakana and
// private-use characters, which a wrong guess produces in heaps, against it.
long JapaneseScore(std::string_view utf8) {
  long score = 0;
  for (size_t at = 0; at < utf8.size();) {
    const char32_t c = DecodeUtf8(utf8, at);
    if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF60)) {
      ++score;
    } else if ((c >= 0xFF61 && c <= 0xFF9F) || (c >= 0xE000 && c <= 0xF8FF)) {
      --score;
    }
  }
  return score;
}

// Decodes UTF-16 code units from `bytes` into UTF-8. Sets `problem` for an
// odd length or a surrogate without its partner.
std::string DecodeUtf16(std::string_view bytes, bool littleEndian, size_t firstByte, std::string& problem) {
  std::string out;
  const auto unit = [&](size_t at) {
    const auto a = static_cast<unsigned char>(bytes[at]);
    const auto b = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(littleEndian ? (a | b << 8) : (a << 8 | b));
  };
  size_t at = firstByte;
  for (; at + 1 < bytes.size(); at += 2) {
    char32_t c = unit(at);
    if (c >= 0xD800 && c <= 0xDBFF && at + 3 < bytes.size()) {
      const char32_t low = unit(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out += EncodeUtf8(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        at += 2;
        continue;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      problem = "is UTF-16 with a broken character (a lone surrogate) at byte " + std::to_string(at);
      return out;
    }
    out += EncodeUtf8(c);
  }
  if (at < bytes.size()) problem = "is UTF-16 but ends in the middle of a character";
  return out;
}

bool HasIso2022Escapes(std::string_view bytes) {
  for (std::string_view escape : {"\x1B$B", "\x1B$@", "\x1B(J", "\x1B(I"}) {
    if (bytes.find(escape) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

DecodedSource DecodeSourceText(std::string_view bytes) {
  DecodedSource out;
  if (bytes.starts_with(kUtf8Mark)) {
    out.Encoding = SourceEncoding::Utf8WithByteOrderMark;
    out.Text = bytes.substr(kUtf8Mark.size());
    return out;
  }
  if (bytes.starts_with(kUtf16LittleMark) || bytes.starts_with(kUtf16BigMark)) {
    const bool little = bytes.starts_with(kUtf16LittleMark);
    out.Encoding = little ? SourceEncoding::Utf16LittleEndian : SourceEncoding::Utf16BigEndian;
    out.Text = DecodeUtf16(bytes, little, 2, out.Problem);
    return out;
  }
  out.Encoding = SourceEncoding::Unknown;
  // Text in any of the 8-bit encodings never holds a NUL byte; UTF-16 is
  // full of them. Which byte order reads better decides the guess.
  if (bytes.find('\0') != std::string_view::npos) {
    // ASCII, as scene commands are, leaves its zero byte second in
    // little-endian order and first in big-endian. Kana and kanji, which
    // have none, are told apart by their first byte: 0x30 (kana) and
    // 0x4E..0x9F (kanji) stand high in the code unit.
    long little = 0;
    long big = 0;
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
      const auto first = static_cast<unsigned char>(bytes[at]);
      const auto second = static_cast<unsigned char>(bytes[at + 1]);
      little += (second == 0 && first != 0) || (second == 0x30 && first != 0x30);
      big += (first == 0 && second != 0) || (first == 0x30 && second != 0x30);
    }
    out.Likely = little >= big ? "UTF-16LE" : "UTF-16BE";
    return out;
  }
  // Seven-bit Japanese mail encoding: valid ASCII, so it must be caught
  // before it passes for UTF-8 full of escape characters.
  if (HasIso2022Escapes(bytes)) {
    out.Likely = "ISO-2022-JP";
    return out;
  }
  // A UTF-8 file with a stray bad byte or two is still UTF-8: its mistakes
  // are reported where they stand. Shift-JIS text almost never forms a run
  // of valid UTF-8 sequences.
  const Utf8Census census = CountUtf8(bytes);
  if (census.malformed == 0 || census.characters >= 4 * census.malformed) {
    out.Encoding = SourceEncoding::Utf8;
    out.Text = bytes;
    return out;
  }
  // EUC-JP text is often valid Shift-JIS too, made of half-width katakana.
  std::optional<std::string> shiftJis = Convert(bytes, "CP932");
  const std::optional<std::string> eucJp = Convert(bytes, "EUC-JP");
  if (shiftJis && (!eucJp || JapaneseScore(*shiftJis) >= JapaneseScore(*eucJp))) {
    out.Encoding = SourceEncoding::ShiftJis;
    out.Text = std::move(*shiftJis);
    return out;
  }
  out.Likely = eucJp ? "EUC-JP" : "WINDOWS-1252";
  return out;
}

std::string EncodingName(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::Utf8:
      return "UTF-8";
    case SourceEncoding::Utf8WithByteOrderMark:
      return "UTF-8 with a byte-order mark";
    case SourceEncoding::Utf16LittleEndian:
      return "UTF-16 (little-endian)";
    case SourceEncoding::Utf16BigEndian:
      return "UTF-16 (big-endian)";
    case SourceEncoding::ShiftJis:
      return "Shift-JIS (CP932)";
    case SourceEncoding::Unknown:
      break;
  }
  return "an unknown encoding";
}

}  // namespace washi::scene
