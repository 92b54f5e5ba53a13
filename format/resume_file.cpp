/*
 * Wraps a resume payload in a header and checks it on the way back in. The header holds the magic,
 * a version at byte 8, the payload length at byte 12 and the CRC-32 of the payload at byte 16,
 * with the payload following at ResumeFileHeaderSize. OpenResumeFile returns an empty string on
 * success, and otherwise a phrase that reads on after the file's name.
 */
#include "format/resume_file.h"

#include <algorithm>

#include "format/byte_order.h"
#include "format/checksums.h"

namespace washi {

std::vector<uint8_t> SealResumeFile(std::span<const uint8_t> payload) {
  std::vector<uint8_t> file(ResumeFileHeaderSize + payload.size());
  std::copy(std::begin(ResumeFileMagic), std::end(ResumeFileMagic), file.begin());
  WriteLe32(&file[8], ResumeFileVersion);
  WriteLe32(&file[12], static_cast<uint32_t>(payload.size()));
  WriteLe32(&file[16], Crc32(payload));
  std::copy(payload.begin(), payload.end(), file.begin() + ResumeFileHeaderSize);
  return file;
}

// payload is assigned only on success; on every failure it is left as the caller passed it.
std::string OpenResumeFile(std::span<const uint8_t> file, std::span<const uint8_t>& payload) {
  const size_t magicSize = sizeof ResumeFileMagic;
  if (file.size() < magicSize || !std::equal(std::begin(ResumeFileMagic), std::end(ResumeFileMagic), file.begin())) {
    // A file cut within the magic is still recognisably one of ours.
    if (!file.empty() && file.size() < magicSize && std::equal(file.begin(), file.end(), ResumeFileMagic)) {
      return "is cut short (" + std::to_string(file.size()) + " bytes)";
    }
    return "is not a resume point";
  }
  if (file.size() < ResumeFileHeaderSize) return "is cut short (" + std::to_string(file.size()) + " bytes)";
  const uint32_t version = ReadLe32(&file[8]);
  // A version above the current one is reported as newer; any other mismatch, such as an older
  // version, is reported as unknown.
  if (version > ResumeFileVersion) {
    return "was written by a newer washi (format version " + std::to_string(version) + ")";
  }
  if (version != ResumeFileVersion) return "has an unknown format version " + std::to_string(version);
  const uint32_t length = ReadLe32(&file[12]);
  const size_t have = file.size() - ResumeFileHeaderSize;
  // The length must match exactly, so both a cut file and trailing bytes are rejected.
  if (length > have) {
    return "is cut short (" + std::to_string(have) + " of " + std::to_string(length) + " payload bytes)";
  }
  if (length < have) return "has " + std::to_string(have - length) + " bytes after its end";
  const std::span<const uint8_t> body = file.subspan(ResumeFileHeaderSize, length);
  // The checksum covers only the payload; the header fields are checked by the tests above.
  if (Crc32(body) != ReadLe32(&file[16])) return "has been damaged (its checksum does not match)";
  payload = body;
  return {};
}

}  // namespace washi
