#pragma once

// The save file's byte layout, without any file access: a 16384-byte image
// that is at the same time a valid 32 x 32 icon with one 8-bit picture, with
// the memo store's 4608 bytes at offset 8192. The file services build and
// take apart the image with these two functions; the memo store writes and
// reads the header inside the memo data.

#include <array>
#include <cstdint>
#include <span>

#include "format/limits.h"

namespace washi {

// The name of the save file inside TempDir (UTF-8).
inline constexpr const char* SaveFileName = "ユーザー情報.ico";

inline constexpr uint32_t SaveFileSize = 16384;
inline constexpr uint32_t SaveFileMemoOffset = 8192;
// A file must reach past the memo data to hold it whole.
inline constexpr uint32_t SaveFileMinimumSize = SaveFileMemoOffset + MemoStoreSize;  // 12800

// Where the icon's parts lie in the image.
inline constexpr uint32_t IconSide = 32;
inline constexpr uint32_t IconInfoHeaderOffset = 22;
inline constexpr uint32_t IconPaletteOffset = 62;
inline constexpr uint32_t IconPixelsOffset = 1086;
inline constexpr uint32_t IconMaskOffset = 2110;
inline constexpr uint32_t IconEnd = 2238;

// The memo data as saved: the memo store with a header over slot 0, whose own
// bytes stand in the spare block meanwhile. Each field is little-endian 32-bit.
inline constexpr uint32_t MemoHeaderBlockNumber = 0;
inline constexpr uint32_t MemoHeaderCountA = 4;
inline constexpr uint32_t MemoHeaderCountB = 8;
inline constexpr uint32_t MemoHeaderIndex = 12;

using SaveFileImage = std::array<uint8_t, SaveFileSize>;

// The whole file: the icon, fillers, and `memoData` at offset 8192.
SaveFileImage BuildSaveFileImage(const uint8_t (&memoData)[MemoStoreSize]);

// Copies the memo data out of a file's bytes. False, leaving `memoData` as it
// was, when the file is too short to hold it; nothing else is checked.
bool ExtractMemoData(std::span<const uint8_t> fileBytes, uint8_t (&memoData)[MemoStoreSize]);

}  // namespace washi
