#pragma once

// The two sums the state files use: a CRC that tells a damaged file from a
// whole one, and a fingerprint that tells whether a block file is still the
// one a state was taken from.

#include <cstdint>
#include <span>

namespace washi {

// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320,
// starting from and finishing with all bits inverted).
uint32_t Crc32(std::span<const uint8_t> bytes);

// 64-bit FNV-1a. Not proof against a file made to collide on purpose, which
// could only harm the reader who made it; a block changed by a rebuild
// changes it.
uint64_t FingerprintBytes(std::span<const uint8_t> bytes);

}  // namespace washi
