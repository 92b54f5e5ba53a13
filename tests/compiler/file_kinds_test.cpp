// What a dropped file is, told from its first bytes, for the messages about
// files a scene cannot use. Each case is held in a buffer of exactly its own
// size, so that the sanitizer build catches a look past the end.

#include "tools/compiler/file_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace washi::scene {
namespace {

struct KindCase {
  const char* name;
  std::string bytes;
  FileKind kind;
};

const std::vector<KindCase>& Cases() {
  using namespace std::string_literals;
  static const std::vector<KindCase> cases = {
      {"Empty", ""s, FileKind::Unknown},
      {"PngSignature", "\x89PNG\r\n\x1A\n"s, FileKind::Png},
      {"PngCutShort", "\x89PNG\r\n\x1A"s, FileKind::Unknown},
      {"WaveHeader", "RIFF\x24\0\0\0WAVEfmt "s, FileKind::Wave},
      {"RiffWithoutItsKind", "RIFF\x24\0\0\0"s, FileKind::Unknown},
      {"TiffLittleEndian", "II*\0\x08\0\0\0"s, FileKind::Tiff},
      {"TiffMarkWithoutItsZero", "II*x and then some text"s, FileKind::Text},
      {"BitmapHeader", "BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0"s, FileKind::Bmp},
      // Fifteen bytes: the header size's second byte lies just past the end.
      {"BitmapCutBeforeItsHeaderSize", "BM\x60\0\0\xFF\xFF\xFF\x40\x60\0\0\xFF\xFF\xFF"s, FileKind::Unknown},
      {"TextStartingWithBM", "BMW drove past"s, FileKind::Text},
      {"Mp3Frame", "\xFF\xFB\x90\x00"s, FileKind::Mp3},
      {"SvgDrawing", "<?xml version=\"1.0\"?>\n<svg width=\"4\" height=\"4\"/>"s, FileKind::Svg},
  };
  return cases;
}

class FileKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(FileKinds, AreToldFromTheFirstBytes) {
  const KindCase& c = GetParam();
  const auto exact = std::make_unique<uint8_t[]>(c.bytes.size());
  std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
  EXPECT_EQ(SniffFileKind({exact.get(), c.bytes.size()}), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Bytes, FileKinds, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace washi::scene
