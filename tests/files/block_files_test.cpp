// Block files on disk: which of the two names is read, and what is refused.

#include "files/block_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "files_fixture.h"
#include "renderer/scene_memory.h"

namespace washi {
namespace {

// One row of the name table: a block number and the two paths expected for it.
struct BlockNameCase {
  uint16_t block;
  const char* first;
  const char* second;
};

class BlockNames : public ::testing::TestWithParam<BlockNameCase> {};

// The DIV folder is the block number shifted right by four. For example, 37 >> 4 = 2 gives DIV2,
// 255 >> 4 = 15 gives DIV15, and 65535 >> 4 = 4095 gives DIV4095. The first candidate is relative,
// under "../$wk/". The second is joined directly onto the game folder given, here written with its
// trailing slash.
TEST_P(BlockNames, FolderIsTheBlockNumberShiftedRightByFour) {
  EXPECT_EQ(files::FirstBlockCandidate(GetParam().block), GetParam().first);
  EXPECT_EQ(files::SecondBlockCandidate("/game/", GetParam().block), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockNames,
    ::testing::Values(BlockNameCase{0, "../$wk/Block/DIV0/Block0.dat", "/game/Block/DIV0/Block0.dat"},
                      BlockNameCase{15, "../$wk/Block/DIV0/Block15.dat", "/game/Block/DIV0/Block15.dat"},
                      BlockNameCase{16, "../$wk/Block/DIV1/Block16.dat", "/game/Block/DIV1/Block16.dat"},
                      BlockNameCase{37, "../$wk/Block/DIV2/Block37.dat", "/game/Block/DIV2/Block37.dat"},
                      BlockNameCase{255, "../$wk/Block/DIV15/Block255.dat", "/game/Block/DIV15/Block255.dat"},
                      BlockNameCase{65535, "../$wk/Block/DIV4095/Block65535.dat",
                                    "/game/Block/DIV4095/Block65535.dat"}));

// A game folder and a working directory beside a "$wk" folder, all in a fresh
// directory; the test runs in the working directory.
class BlockFilesTest : public testing::TempDirectory {
 protected:
  // "$wk" sits beside "work", so "../$wk/" seen from the working directory names it. The game
  // folder is only named here; PutBlock creates it when a block is first put.
  void SetUp() override {
    TempDirectory::SetUp();
    gameDir = dir + "game/";
    std::filesystem::create_directories(dir + "work");
    std::filesystem::create_directories(dir + "$wk");
    saved = std::filesystem::current_path();
    std::filesystem::current_path(dir + "work");
  }
  // The working directory is restored first, because the temporary tree removed next contains it.
  void TearDown() override {
    std::filesystem::current_path(saved);
    TempDirectory::TearDown();
  }

  // Writes a block at its second-candidate name under `base`. With dir + "$wk/" as the base, that
  // path is also the first candidate seen from "work". Put takes names relative to `dir`, hence
  // the substr.
  void PutBlock(const std::string& base, uint16_t block, const std::vector<uint8_t>& bytes) {
    const std::string name = files::SecondBlockCandidate(base, block);
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    Put(name.substr(dir.size()), bytes);
  }

  // The block's bytes as ReadBlockFile leaves them in a buffer of `capacity`
  // bytes that held 0xEE before.
  std::vector<uint8_t> Read(uint16_t block, size_t capacity = 16) {
    // ReadBlockFile returns the number of bytes it read. Resizing the buffer to that count drops
    // the tail that still holds 0xEE.
    std::vector<uint8_t> buffer(capacity, 0xEE);
    buffer.resize(files::ReadBlockFile(gameDir, block, buffer));
    return buffer;
  }

  std::string gameDir;
  std::filesystem::path saved;
};

TEST_F(BlockFilesTest, TheCandidateUnderTheWorkingDirectoryWinsWhenItExists) {
  PutBlock(gameDir, 37, {1, 1, 1});
  EXPECT_EQ(Read(37), (std::vector<uint8_t>{1, 1, 1}));

  // A folder at the first name is no block file: the second is read.
  std::filesystem::create_directories(dir + "$wk/Block/DIV2/Block37.dat");
  EXPECT_EQ(Read(37), (std::vector<uint8_t>{1, 1, 1}));
  std::filesystem::remove(dir + "$wk/Block/DIV2/Block37.dat");

  // Once a file exists at the first candidate, it is read in place of the game folder's copy.
  PutBlock(dir + "$wk/", 37, {2, 2});
  EXPECT_EQ(Read(37), (std::vector<uint8_t>{2, 2}));
}

// A 3-byte block in a 6-byte buffer: the first three bytes change and the last three keep 0xEE.
TEST_F(BlockFilesTest, OnlyTheFilesOwnBytesChange) {
  PutBlock(gameDir, 1, {10, 11, 12});
  std::vector<uint8_t> buffer(6, 0xEE);
  EXPECT_EQ(files::ReadBlockFile(gameDir, 1, buffer), 3u);
  EXPECT_EQ(buffer, (std::vector<uint8_t>{10, 11, 12, 0xEE, 0xEE, 0xEE}));
}

// A block of exactly BlockBufferSize bytes is accepted. The last byte is set to 8, so reading it
// back shows the tail was copied too.
TEST_F(BlockFilesTest, ABlockFillingTheWholeBufferIsTaken) {
  std::vector<uint8_t> full(BlockBufferSize, 7);
  full.back() = 8;
  PutBlock(gameDir, 3, full);
  EXPECT_EQ(Read(3, BlockBufferSize), full);
}

// A refused block changes nothing in the buffer.
struct RefusedBlockCase {
  // The case name also names the test instance.
  const char* name;
  // Whether a block file is created before the read.
  bool present;
  // Length of the created file, in bytes.
  size_t size;
  // The reason the FileError is expected to give.
  const char* reason;
};

class RefusedBlock : public BlockFilesTest, public ::testing::WithParamInterface<RefusedBlockCase> {};

TEST_P(RefusedBlock, RaisesAnErrorNamingTheFileAndChangesNothing) {
  const RefusedBlockCase& test = GetParam();
  // The Missing case creates no file, so its reason is the system's text for a failed open.
  if (test.present) PutBlock(gameDir, 4, std::vector<uint8_t>(test.size, 9));
  std::vector<uint8_t> buffer(BlockBufferSize, 0xEE);
  try {
    files::ReadBlockFile(gameDir, 4, buffer);
    FAIL() << "no error";
  } catch (const FileError& error) {
    // The error names the game folder's path, since the first candidate does not exist either.
    EXPECT_EQ(error.Path(), gameDir + "Block/DIV0/Block4.dat");
    EXPECT_EQ(error.Reason(), test.reason);
  }
  EXPECT_EQ(buffer, std::vector<uint8_t>(BlockBufferSize, 0xEE));
}

// The message shows BlockBufferSize is 1310720, so BlockBufferSize + 1 is 1310721. The lambda
// names each instance after its case's name field.
INSTANTIATE_TEST_SUITE_P(Blocks, RefusedBlock,
                         ::testing::Values(RefusedBlockCase{"Missing", false, 0, "No such file or directory"},
                                           RefusedBlockCase{"OneByteTooLarge", true, BlockBufferSize + 1,
                                                            "it holds 1310721 bytes; the block buffer "
                                                            "takes only 1310720"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(BlockFilesTest, TheFileHostReadsBlocksUnderItsGameFolder) {
  PutBlock(gameDir, 20, {5, 6});
  // The host is given the game folder without its trailing slash. Its ReadBlock fills a plain
  // array and returns the byte count, here 2.
  testing::RecordingFileHost host(gameDir.substr(0, gameDir.size() - 1), dir);
  uint8_t buffer[4] = {};
  EXPECT_EQ(host.ReadBlock(20, buffer), 2u);
  EXPECT_EQ(buffer[1], 6);
}

}  // namespace
}  // namespace washi
