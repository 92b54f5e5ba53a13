#pragma once

// The encodings a scene source may come in. Authors write in whatever their
// editor saves: UTF-8 with or without a byte-order mark, UTF-16 with one
// (Windows Notepad's "Unicode"), or Shift-JIS as Japanese Windows has it
// (code page 932). Each file is decided on its own, from its bytes alone, and
// turned into the UTF-8 the parser reads; line and column numbers stay those
// an editor shows, since every character keeps its place.

#include <string>
#include <string_view>

namespace washi::scene {

enum class SourceEncoding {
  Utf8,
  Utf8WithByteOrderMark,
  Utf16LittleEndian,  // with its byte-order mark
  Utf16BigEndian,     // with its byte-order mark
  ShiftJis,           // code page 932
  Unknown,            // fits none of the above
};

struct DecodedSource {
  SourceEncoding Encoding = SourceEncoding::Utf8;
  // The text as UTF-8 (no byte-order mark). A UTF-8 file keeps its bytes, so
  // that a stray malformed byte is reported where it stands.
  std::string Text;
  // For a file that fits none, the encoding it most likely is, as iconv
  // names it ("EUC-JP", "UTF-16LE", "ISO-2022-JP", "WINDOWS-1252"); for a
  // damaged UTF-16 file, what is wrong with it.
  std::string Likely;
  std::string Problem;
};

// Decides the encoding of `bytes` and decodes them.
DecodedSource DecodeSourceText(std::string_view bytes);

// How messages name an encoding: "Shift-JIS (CP932)", "UTF-16 (little-endian)".
std::string EncodingName(SourceEncoding encoding);

}  // namespace washi::scene
