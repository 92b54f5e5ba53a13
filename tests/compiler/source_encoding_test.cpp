// Scene sources in the encodings Japanese authors' editors save: each is
// decided from its bytes and read as the same text, and a file in none of
// them is named with its likely encoding and the command that converts it.

#include "tools/compiler/source_encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tools/compiler/scene_files.h"

namespace washi::scene {
namespace {

namespace fs = std::filesystem;

// A line as an author writes it: kanji, kana, ruby, a command, punctuation.
const std::string kText = "[mode still]\n長い｜日本語《にほんご》の文です。\r\nABC ｶﾀｶﾅ ・\n";

std::string Encoded(const std::string& text, const char* encoding) {
  const iconv_t converter = iconv_open(encoding, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error("iconv lacks the fixture encoding");
  std::string input = text;
  std::string out(text.size() * 4 + 16, '\0');
  char* in = input.data();
  size_t inLeft = input.size();
  char* next = out.data();
  size_t outLeft = out.size();
  const size_t result = iconv(converter, &in, &inLeft, &next, &outLeft);
  iconv_close(converter);
  if (result == static_cast<size_t>(-1)) throw std::runtime_error("the fixture does not fit its encoding");
  out.resize(out.size() - outLeft);
  return out;
}

struct ReadableCase {
  const char* name;
  std::string bytes;
  SourceEncoding encoding;
};

class SourceEncodingTest : public ::testing::TestWithParam<ReadableCase> {};

TEST_P(SourceEncodingTest, IsReadAsTheSameText) {
  const ReadableCase& c = GetParam();
  const DecodedSource decoded = DecodeSourceText(c.bytes);
  EXPECT_EQ(decoded.Encoding, c.encoding);
  EXPECT_EQ(decoded.Text, kText);
  EXPECT_EQ(decoded.Problem, "");
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, SourceEncodingTest,
    ::testing::Values(ReadableCase{"Utf8", kText, SourceEncoding::Utf8},
                      ReadableCase{"Utf8WithMark", "\xEF\xBB\xBF" + kText,
                                   SourceEncoding::Utf8WithByteOrderMark},
                      ReadableCase{"Utf16LittleEndian", "\xFF\xFE" + Encoded(kText, "UTF-16LE"),
                                   SourceEncoding::Utf16LittleEndian},
                      ReadableCase{"Utf16BigEndian", "\xFE\xFF" + Encoded(kText, "UTF-16BE"),
                                   SourceEncoding::Utf16BigEndian},
                      ReadableCase{"ShiftJis", Encoded(kText, "CP932"), SourceEncoding::ShiftJis}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SourceEncodingTest, CharactersBeyondTheBasicPlaneSurviveUtf16) {
  const std::string text = "𠮷野家\n";
  const DecodedSource decoded = DecodeSourceText("\xFF\xFE" + Encoded(text, "UTF-16LE"));
  EXPECT_EQ(decoded.Text, text);
  EXPECT_EQ(decoded.Problem, "");
}

// A UTF-8 file with one bad byte is still UTF-8: the parser reports the byte
// where it stands, rather than the whole file being taken for Shift-JIS.
TEST(SourceEncodingTest, AStrayBadByteInUtf8LeavesItUtf8) {
  const std::string bytes = "日本語の文です。\n\xFF\n";
  const DecodedSource decoded = DecodeSourceText(bytes);
  EXPECT_EQ(decoded.Encoding, SourceEncoding::Utf8);
  EXPECT_EQ(decoded.Text, bytes);
}

struct UnreadableCase {
  const char* name;
  std::string bytes;
  const char* likely;
};

class UnreadableSourceTest : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableSourceTest, NamesTheLikelyEncoding) {
  const UnreadableCase& c = GetParam();
  const DecodedSource decoded = DecodeSourceText(c.bytes);
  EXPECT_EQ(decoded.Encoding, SourceEncoding::Unknown);
  EXPECT_EQ(decoded.Likely, c.likely);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, UnreadableSourceTest,
    ::testing::Values(
        UnreadableCase{"EucJp", Encoded(kText, "EUC-JP"), "EUC-JP"},
        UnreadableCase{"Utf16LittleEndianWithoutMark", Encoded(kText, "UTF-16LE"), "UTF-16LE"},
        UnreadableCase{"Utf16BigEndianWithoutMark", Encoded(kText, "UTF-16BE"), "UTF-16BE"},
        UnreadableCase{"Iso2022Jp", Encoded("日本語の文です。\n", "ISO-2022-JP"), "ISO-2022-JP"},
        UnreadableCase{"Windows1252",
                       Encoded("Caf\xC3\xA9 cr\xC3\xA8me \xC3\xA0 la fa\xC3\xA7on, d\xC3\xA9j\xC3\xA0 vu.\n",
                               "WINDOWS-1252"),
                       "WINDOWS-1252"}),
    [](const auto& param) { return std::string(param.param.name); });

struct DamagedCase {
  const char* name;
  std::string bytes;
  const char* problem;
};

class DamagedUtf16Test : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedUtf16Test, SaysWhatIsBroken) {
  const DamagedCase& c = GetParam();
  const DecodedSource decoded = DecodeSourceText(c.bytes);
  EXPECT_NE(decoded.Problem.find(c.problem), std::string::npos) << decoded.Problem;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedUtf16Test,
    ::testing::Values(
        DamagedCase{"OddLength", "\xFF\xFE" + Encoded("あい", "UTF-16LE") + "x",
                    "ends in the middle of a character"},
        DamagedCase{"LoneHighSurrogate", std::string("\xFF\xFE\x3D\xD8\x41\x00", 6), "lone surrogate"},
        DamagedCase{"LoneLowSurrogate", std::string("\xFE\xFF\xDC\x00\x00\x41", 6), "lone surrogate"}),
    [](const auto& param) { return std::string(param.param.name); });

// Through the scene folder: the author learns once which encoding a file was
// read in, and a file in none gets one error with the command to fix it.
class SourceFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "washi-encoding-test-XXXXXX").string();
    folder = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(folder); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  fs::path folder;
};

TEST_F(SourceFolderTest, ANoteNamesEachFileNotInUtf8) {
  Write("block0.txt", kText);
  Write("block1.txt", Encoded(kText, "CP932"));
  Write("block2.txt", "\xFF\xFE" + Encoded(kText, "UTF-16LE"));
  std::vector<Diagnostic> errors;
  const SceneFolder scene = ReadSceneFolder(folder.string(), errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(scene.Source.Blocks.size(), 3u);
  for (const BlockSource& block : scene.Source.Blocks) EXPECT_EQ(block.Text, kText) << block.Number;
  ASSERT_EQ(scene.Notes.size(), 2u);
  EXPECT_EQ(scene.Notes[0], (folder / "block1.txt").string() + ": read as Shift-JIS (CP932)");
  EXPECT_EQ(scene.Notes[1], (folder / "block2.txt").string() + ": read as UTF-16 (little-endian)");
}

TEST_F(SourceFolderTest, AFileInNoEncodingGetsOneErrorWithTheIconvCommand) {
  Write("block0.txt", kText);
  Write("block1.txt", Encoded(kText, "EUC-JP"));
  std::vector<Diagnostic> errors;
  const SceneFolder scene = ReadSceneFolder(folder.string(), errors);
  ASSERT_EQ(errors.size(), 1u);
  const std::string file = (folder / "block1.txt").string();
  EXPECT_EQ(errors[0].File, file);
  EXPECT_NE(errors[0].Message.find("it looks like EUC-JP"), std::string::npos) << errors[0].Message;
  EXPECT_NE(errors[0].Message.find("iconv -f EUC-JP -t UTF-8 -o " + file + ".utf8 " + file + " && mv " +
                                   file + ".utf8 " + file),
            std::string::npos)
      << errors[0].Message;
  // The block still exists for [block 1] elsewhere, though its text could not be read.
  EXPECT_EQ(scene.Source.UnreadBlocks.count(1), 1u);
}

// The command is meant to be pasted into a shell: a name with spaces or
// quotes must stay one word and run nothing.
TEST_F(SourceFolderTest, TheIconvCommandQuotesAnAwkwardFolderName) {
  const fs::path awkward = folder / "my scene's $(x)";
  fs::create_directories(awkward);
  std::ofstream(awkward / "block0.txt", std::ios::binary) << Encoded(kText, "EUC-JP");
  std::vector<Diagnostic> errors;
  ReadSceneFolder(awkward.string(), errors);
  ASSERT_EQ(errors.size(), 1u);
  const std::string quoted = "'" + folder.string() + "/my scene'\\''s $(x)/block0.txt'";
  EXPECT_NE(errors[0].Message.find(" " + quoted + " && mv"), std::string::npos) << errors[0].Message;
}

}  // namespace
}  // namespace washi::scene
