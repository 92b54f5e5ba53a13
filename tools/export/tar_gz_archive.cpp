/*
 * Builds a ustar tar stream in memory and gzips it whole through DeflateBytes. Each entry gets a
 * 512-byte header, followed by its bytes padded to a whole 512-byte block, and the stream ends
 * with two zero blocks. Headers give mode 0644 to files and 0755 to programs and folders, owner
 * and group 0, and the same modification time to every entry.
 */
#include "tools/export/tar_gz_archive.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "tools/export/deflate_bytes.h"

namespace washi::exporting {

namespace {

constexpr size_t kBlock = 512;

using Header = std::array<char, kBlock>;

// A number in a header field: octal digits, zero-padded, ending in NUL.
void PutOctal(Header& header, size_t offset, size_t width, uint64_t value, const std::string& path) {
  // Fills width - 1 octal digits from the right and ends the field with a NUL. With width 8 and
  // value 0644 (420) the field reads "0000644\0". Any value left over after the digits does not
  // fit, and the entry is refused.
  header[offset + width - 1] = '\0';
  for (size_t i = width - 1; i-- > 0; value >>= 3) header[offset + i] = static_cast<char>('0' + (value & 7));
  if (value != 0) throw std::runtime_error(path + ": too large for a tar archive");
}

void PutText(Header& header, size_t offset, size_t width, const std::string& text) {
  std::memcpy(header.data() + offset, text.data(), std::min(width, text.size()));
}

// ustar keeps a path as a prefix (folders, up to 155 bytes) and a name (up to
// 100), split at a '/'.
void PutPath(Header& header, const std::string& path) {
  // A path of up to 100 bytes fills the name field alone; at exactly 100 bytes it has no NUL,
  // which ustar allows.
  if (path.size() <= 100) {
    PutText(header, 0, 100, path);
    return;
  }
  // The first '/' is taken at which the prefix is at most 155 bytes and a non-empty name of at
  // most 100 bytes remains.
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    if (slash <= 155 && path.size() - slash - 1 <= 100 && slash + 1 < path.size()) {
      PutText(header, 345, 155, path.substr(0, slash));
      PutText(header, 0, 100, path.substr(slash + 1));
      return;
    }
  }
  throw std::runtime_error(path + ": the path is too long for a tar archive");
}

Header EntryHeader(const ArchiveEntry& entry, int64_t modified) {
  Header header{};
  PutPath(header, entry.Path);
  PutOctal(header, 100, 8, entry.Kind == EntryKind::File ? 0644 : 0755, entry.Path);
  PutOctal(header, 108, 8, 0, entry.Path);
  PutOctal(header, 116, 8, 0, entry.Path);
  // Eleven octal digits, so at most 8^11 - 1 bytes per entry.
  PutOctal(header, 124, 12, entry.Bytes.size(), entry.Path);
  // A time before 1970 is written as 0.
  PutOctal(header, 136, 12, static_cast<uint64_t>(std::max<int64_t>(modified, 0)), entry.Path);
  // '5' marks a folder; '0' marks a file or a program.
  header[156] = entry.Kind == EntryKind::Folder ? '5' : '0';
  std::memcpy(header.data() + 257, "ustar", 6);
  std::memcpy(header.data() + 263, "00", 2);
  // The checksum counts its own field as spaces.
  std::memset(header.data() + 148, ' ', 8);
  uint32_t sum = 0;
  for (char c : header) sum += static_cast<unsigned char>(c);
  PutOctal(header, 148, 7, sum, entry.Path);
  return header;
}

}  // namespace

std::vector<uint8_t> TarGzArchive(std::span<const ArchiveEntry> entries, int64_t modified) {
  std::vector<uint8_t> tar;
  for (const ArchiveEntry& entry : entries) {
    const Header header = EntryHeader(entry, modified);
    tar.insert(tar.end(), header.begin(), header.end());
    tar.insert(tar.end(), entry.Bytes.begin(), entry.Bytes.end());
    // Pads to the next multiple of 512; a 512-byte header followed by 1000 data bytes reaches
    // 1512, which becomes 2048.
    tar.resize((tar.size() + kBlock - 1) / kBlock * kBlock, 0);
  }
  // The end: two blocks of zeros.
  tar.resize(tar.size() + 2 * kBlock, 0);
  return DeflateBytes(tar, DeflateWrapping::Gzip);
}

}  // namespace washi::exporting
