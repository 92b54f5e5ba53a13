/*
 * Tests the checksums against fixed values, and the resume file. SealResumeFile puts a fixed-size
 * header before a payload: fixed leading bytes, then little-endian fields holding 1, the payload
 * length and the payload's CRC-32. For "the state" the length is 9. OpenResumeFile returns an
 * empty string and sets a span over the payload on success, or returns a reason.
 */
#include "format/resume_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/checksums.h"

namespace washi {
namespace {

std::vector<uint8_t> Text(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(Checksums, MatchTheirPublishedCheckValues) {
  EXPECT_EQ(Crc32(Text("")), 0u);
  EXPECT_EQ(Crc32(Text("123456789")), 0xCBF43926u);
  EXPECT_EQ(FingerprintBytes(Text("")), 0xCBF29CE484222325u);
  EXPECT_EQ(FingerprintBytes(Text("a")), 0xAF63DC4C8601EC8Cu);
}

TEST(ResumeFile, SealsAPayloadBehindTheHeaderAndOpensIt) {
  const std::vector<uint8_t> payload = Text("the state");
  const std::vector<uint8_t> file = SealResumeFile(payload);
  ASSERT_EQ(file.size(), ResumeFileHeaderSize + payload.size());
  const std::vector<uint8_t> header(file.begin(), file.begin() + ResumeFileHeaderSize);
  const uint32_t crc = Crc32(payload);
  EXPECT_EQ(header, std::vector<uint8_t>({0x89, 'W', 'R', 'P', '\r', '\n', 0x1A, '\n', 1, 0, 0, 0, 9, 0, 0, 0,
                                          static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8),
                                          static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 24)}));
  // The span does not own its bytes, so it points into file and is valid only while file lives.
  std::span<const uint8_t> opened;
  EXPECT_EQ(OpenResumeFile(file, opened), "");
  EXPECT_EQ(std::vector<uint8_t>(opened.begin(), opened.end()), payload);

  // Line ends turned into Unix ones on the way, as a text-mode copy would.
  std::vector<uint8_t> mangled = file;
  // Removing the byte at index 4 does what a CRLF-to-LF conversion would to the header. Every
  // later byte shifts, and the file is refused.
  mangled.erase(mangled.begin() + 4);
  EXPECT_EQ(OpenResumeFile(mangled, opened), "is not a resume point");
}

}  // namespace
}  // namespace washi
