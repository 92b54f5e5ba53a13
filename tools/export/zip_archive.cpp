/*
 * Builds a zip archive in memory. Each entry gets a local header, its UTF-8 name and its
 * raw-deflated bytes; a central directory then repeats each header with the entry's offset and
 * attributes, and the end record closes the archive. Entries with bytes are deflated, while
 * folders and empty files are stored with method 0 and CRC 0. Every size and offset must fit 32
 * bits and the entry count 16 bits, or a runtime_error names what did not fit. All entries share
 * one MS-DOS date and time.
 */
#include "tools/export/zip_archive.h"

#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>

#include "tools/export/deflate_bytes.h"

namespace washi::exporting {

namespace {

constexpr uint16_t kDeflated = 8;
constexpr uint16_t kNamesInUtf8 = 1u << 11;
constexpr uint16_t kVersionNeeded = 20;      // 2.0: folders and deflate
constexpr uint32_t kFolderAttribute = 0x10;  // MS-DOS's directory bit

// Little-endian, as every zip field is.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xffff);
  Put16(out, value >> 16);
}

uint32_t Fits32(size_t value, const std::string& path) {
  if (value > std::numeric_limits<uint32_t>::max()) throw std::runtime_error(path + ": too large for a zip");
  return static_cast<uint32_t>(value);
}

// The zip format keeps MS-DOS's local date and time, from 1980 on.
struct DosTime {
  uint16_t Time = 0;
  uint16_t Date = (1 << 5) | 1;  // 1 January 1980
};

// Converts to local time. A failed conversion, or a year before 1980, falls back to the default of
// 1 January 1980 at midnight. Seconds are stored halved, so 14:30:17 packs as (14 << 11) | (30 <<
// 5) | 8 = 29640.
DosTime ToDosTime(int64_t modified) {
  const std::time_t seconds = static_cast<std::time_t>(modified);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr || local.tm_year < 80) return {};
  return {static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2)),
          static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday)};
}

struct Record {
  std::string Name;
  uint16_t Method = 0;
  uint32_t Crc = 0;
  uint32_t PackedSize = 0;
  uint32_t Size = 0;
  // Where the entry's local header starts; the central directory points back to it.
  uint32_t Offset = 0;
  uint32_t Attributes = 0;
};

// The fields a local header and its central directory entry share, from
// "version needed" to the extra field's length.
void PutCommon(std::vector<uint8_t>& out, const Record& record, DosTime when) {
  Put16(out, kVersionNeeded);
  Put16(out, kNamesInUtf8);
  Put16(out, record.Method);
  Put16(out, when.Time);
  Put16(out, when.Date);
  Put32(out, record.Crc);
  Put32(out, record.PackedSize);
  Put32(out, record.Size);
  Put16(out, static_cast<uint32_t>(record.Name.size()));
  Put16(out, 0);
}

}  // namespace

std::vector<uint8_t> ZipArchive(std::span<const ArchiveEntry> entries, int64_t modified) {
  const DosTime when = ToDosTime(modified);
  std::vector<uint8_t> out;
  std::vector<Record> records;
  for (const ArchiveEntry& entry : entries) {
    Record record;
    // Taken before the local header is written, so it is the header's own offset.
    record.Offset = Fits32(out.size(), entry.Path);
    if (entry.Kind == EntryKind::Folder) {
      // The trailing '/' and the MS-DOS directory bit both mark the entry as a folder.
      record.Name = entry.Path + "/";
      record.Attributes = kFolderAttribute;
    } else {
      record.Name = entry.Path;
    }
    std::vector<uint8_t> packed;
    // An empty entry keeps method 0 and CRC 0, and CRC 0 is the CRC-32 of no bytes.
    if (!entry.Bytes.empty()) {
      record.Method = kDeflated;
      record.Crc = Crc32(entry.Bytes);
      packed = DeflateBytes(entry.Bytes, DeflateWrapping::Raw);
    }
    record.PackedSize = Fits32(packed.size(), entry.Path);
    record.Size = Fits32(entry.Bytes.size(), entry.Path);
    if (record.Name.size() > 0xffff)
      throw std::runtime_error(entry.Path + ": the name is too long for a zip");
    Put32(out, 0x04034b50);
    PutCommon(out, record, when);
    out.insert(out.end(), record.Name.begin(), record.Name.end());
    out.insert(out.end(), packed.begin(), packed.end());
    records.push_back(std::move(record));
  }
  const uint32_t directoryStart = Fits32(out.size(), "the archive");
  for (const Record& record : records) {
    Put32(out, 0x02014b50);
    // The high byte is 0, which marks MS-DOS, so readers take the external attributes as DOS
    // attributes: 0x10 for folders and 0 for everything else.
    Put16(out, kVersionNeeded);  // made by: MS-DOS, so the attributes are DOS's
    PutCommon(out, record, when);
    Put16(out, 0);  // comment length
    Put16(out, 0);  // disk number
    Put16(out, 0);  // internal attributes
    Put32(out, record.Attributes);
    Put32(out, record.Offset);
    out.insert(out.end(), record.Name.begin(), record.Name.end());
  }
  const uint32_t directorySize = Fits32(out.size() - directoryStart, "the archive");
  // Checked before the end record, whose count fields are 16 bits wide.
  if (records.size() > 0xffff) throw std::runtime_error("too many files for a zip");
  Put32(out, 0x06054b50);
  // This disk's number and the number of the disk where the directory starts are both 0, for an
  // archive on a single disk.
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(records.size()));
  Put16(out, static_cast<uint32_t>(records.size()));
  Put32(out, directorySize);
  Put32(out, directoryStart);
  // The archive comment is empty.
  Put16(out, 0);
  return out;
}

}  // namespace washi::exporting
