/*
 * Identifies a file's kind from its leading bytes. SniffFileKind tries fixed signatures in a set
 * order, then an MPEG frame test, then the SVG and BMP tests, and falls back to text or Unknown.
 * FileKindName turns the result into a phrase for messages. Order matters because tests overlap:
 * RIFF files are told apart by the tag at offset 8, and the text-based tests come only after every
 * binary signature.
 */
#include "tools/compiler/file_kinds.h"

#include <algorithm>
#include <string_view>

namespace washi::scene {

namespace {

// Compares prefix with the bytes starting at offset at; an input too short is a mismatch rather
// than a read past the end.
bool StartsWith(std::span<const uint8_t> bytes, std::string_view prefix, size_t at = 0) {
  if (bytes.size() < at + prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// An MPEG audio frame header: eleven set sync bits, a layer, a bit rate and
// a sample rate that are not the reserved values.
bool IsMpegFrame(std::span<const uint8_t> bytes) {
  // Example: FF FB 90 00 passes: 0xFB & 0xE0 is 0xE0, version 3, layer 1, bit rate 9 and sample
  // rate 0.
  if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
  const int version = (bytes[1] >> 3) & 3;
  const int layer = (bytes[1] >> 1) & 3;
  const int bitRate = bytes[2] >> 4;
  const int sampleRate = (bytes[2] >> 2) & 3;
  return version != 1 && layer != 0 && bitRate != 15 && sampleRate != 3;
}

// The start of the file, as text: UTF-8 without control characters but
// for tabs and line ends.
bool LooksLikeText(std::span<const uint8_t> bytes) {
  // Only the first 512 bytes are examined, and an empty file is not text.
  const size_t length = std::min<size_t>(bytes.size(), 512);
  if (length == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = bytes[i];
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
    if (b == 0x7F) return false;
  }
  return true;
}

bool LooksLikeSvg(std::span<const uint8_t> bytes) {
  if (!LooksLikeText(bytes)) return false;
  // Searches up to 4096 bytes for <svg, after the text test on the first 512.
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()),
                              std::min<size_t>(bytes.size(), 4096));
  return head.find("<svg") != std::string_view::npos;
}

}  // namespace

FileKind SniffFileKind(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return FileKind::Png;
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return FileKind::Jpeg;
  if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WEBP", 8)) return FileKind::Webp;
  if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WAVE", 8)) return FileKind::Wave;
  if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "AVI ", 8)) return FileKind::Avi;
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return FileKind::Gif;
  // The explicit length 4 keeps the NUL byte in the signature; a plain literal would end at it.
  if (StartsWith(bytes, std::string_view("II*\0", 4)) || StartsWith(bytes, std::string_view("MM\0*", 4)))
    return FileKind::Tiff;
  if (StartsWith(bytes, "fLaC")) return FileKind::Flac;
  if (StartsWith(bytes, "OggS")) return FileKind::Ogg;
  if (StartsWith(bytes, "ID3") || IsMpegFrame(bytes)) return FileKind::Mp3;
  if (StartsWith(bytes, "FORM") && (StartsWith(bytes, "AIFF", 8) || StartsWith(bytes, "AIFC", 8)))
    return FileKind::Aiff;
  // MP4 puts its ftyp box tag at offset 4, after the box size.
  if (StartsWith(bytes, "ftyp", 4)) return FileKind::Mp4;
  if (StartsWith(bytes, "MThd")) return FileKind::Midi;
  if (StartsWith(bytes, "%PDF")) return FileKind::Pdf;
  if (StartsWith(bytes, "PK\x03\x04")) return FileKind::Zip;
  if (StartsWith(bytes, "\x1F\x8B")) return FileKind::Gzip;
  if (LooksLikeSvg(bytes)) return FileKind::Svg;
  // "BM" alone would catch too much text; a bitmap's header size follows.
  if (StartsWith(bytes, "BM") && bytes.size() > 15 && bytes[14] >= 12 && bytes[15] == 0) return FileKind::Bmp;
  // Text is the last resort, after every signature and the SVG test.
  if (LooksLikeText(bytes)) return FileKind::Text;
  return FileKind::Unknown;
}

// Unknown, and any value outside the enumerators, map to the empty string.
std::string FileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Unknown:
      return "";
    case FileKind::Text:
      return "a text file";
    case FileKind::Png:
      return "a PNG picture";
    case FileKind::Jpeg:
      return "a JPEG picture";
    case FileKind::Webp:
      return "a WebP picture";
    case FileKind::Svg:
      return "an SVG drawing";
    case FileKind::Gzip:
      return "a gzip-compressed file";
    case FileKind::Gif:
      return "a GIF picture";
    case FileKind::Bmp:
      return "a BMP picture";
    case FileKind::Tiff:
      return "a TIFF picture";
    case FileKind::Wave:
      return "a WAVE sound file";
    case FileKind::Flac:
      return "a FLAC sound file";
    case FileKind::Ogg:
      return "an Ogg file";
    case FileKind::Mp3:
      return "an MP3 sound file";
    case FileKind::Aiff:
      return "an AIFF sound file";
    case FileKind::Mp4:
      return "an MP4 file (AAC sound or video)";
    case FileKind::Midi:
      return "a MIDI file (notes, not recorded sound)";
    case FileKind::Pdf:
      return "a PDF document";
    case FileKind::Zip:
      return "a ZIP archive";
    case FileKind::Avi:
      return "an AVI video";
  }
  return "";
}

}  // namespace washi::scene
