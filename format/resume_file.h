#pragma once

// The frame of a resume-point file, without what it holds: a fixed header
// that names the file's kind and version and carries the length and CRC of
// the payload after it. Every field is little-endian.
//
//   offset 0    8 bytes   magic 89 57 52 50 0D 0A 1A 0A ("\x89WRP\r\n\x1A\n")
//   offset 8    4 bytes   format version (ResumeFileVersion)
//   offset 12   4 bytes   payload length in bytes
//   offset 16   4 bytes   CRC-32 of the payload (Crc32)
//   offset 20   the payload, and nothing after it
//
// The magic's first byte has the high bit set and its line ends and ^Z catch
// a copy that mangled bytes in transit, as PNG's does. The payload's layout
// is the engine's (engine/resume_point.h); its version is this one.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace washi {

inline constexpr uint8_t ResumeFileMagic[8] = {0x89, 'W', 'R', 'P', '\r', '\n', 0x1A, '\n'};
inline constexpr uint32_t ResumeFileVersion = 1;
inline constexpr uint32_t ResumeFileHeaderSize = 20;
// Far above any payload of this version (some 30 KB): a reader never needs to
// look further into a file, whatever its header claims.
inline constexpr uint32_t ResumeFileLargestPayload = 1u << 20;
inline constexpr uint32_t ResumeFileLargestSize = ResumeFileHeaderSize + ResumeFileLargestPayload;

// The whole file around `payload`.
std::vector<uint8_t> SealResumeFile(std::span<const uint8_t> payload);

// Checks the frame of `file`. Returns an empty text, with `payload` viewing
// the payload inside `file`, when the frame is whole; otherwise a sentence
// saying what is wrong ("is not a resume point", "is cut short", "has been
// damaged", "was written by a newer washi (format version 7)", ...) that
// follows the file's name.
std::string OpenResumeFile(std::span<const uint8_t> file, std::span<const uint8_t>& payload);

}  // namespace washi
