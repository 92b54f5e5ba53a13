#pragma once

// What a file holds, told from its first bytes rather than its name: so that
// a picture or track that washi cannot use is named for what it is ("is a
// GIF picture"), and a file named .wav that holds MP3 is read all the same.

#include <cstdint>
#include <span>
#include <string>

namespace washi::scene {

enum class FileKind {
  Unknown,
  Text,
  // Pictures.
  Png,
  Jpeg,
  Webp,
  Svg,
  Gzip,  // also a compressed SVG
  Gif,
  Bmp,
  Tiff,
  // Sounds.
  Wave,
  Flac,
  Ogg,
  Mp3,
  Aiff,
  Mp4,
  Midi,
  // Other things people drop into a folder.
  Pdf,
  Zip,
  Avi,
};

FileKind SniffFileKind(std::span<const uint8_t> bytes);

// "a PNG picture", "an MP3 file", "a text file"; "" for Unknown.
std::string FileKindName(FileKind kind);

}  // namespace washi::scene
