// Tracks through waveOut: every command answered by one notice, delivered
// from the thread's messages; positions and lengths; files it cannot open.
// Wherever the tests run there may be no sound device: then the player is
// silent and a timer ends each track, which is what is checked here.

#include "backends/win32/wave_out_player.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace washi {
namespace {

namespace fs = std::filesystem;

// A bound for a hang, never a measure of speed.
constexpr int PatienceMs = 20000;

void WriteTone(const fs::path& path, uint32_t rate, size_t frames) {
  // Built as text: GCC 12 misreads a byte vector grown byte by byte as an
  // overflow.
  std::string file;
  auto u16 = [&file](uint32_t v) {
    file += static_cast<char>(v & 0xFF);
    file += static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto tag = [&file](const char* t) { file.append(t, 4); };
  tag("RIFF");
  u32(static_cast<uint32_t>(36 + frames * 2));
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(static_cast<uint32_t>(frames * 2));
  for (size_t i = 0; i < frames; ++i) u16(i % 40 < 20 ? 0x2000 : 0xE000);
  std::ofstream(path, std::ios::binary) << file;
}

class WaveOutPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("washi-waveout-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder_);
    player_.SetNoticeHandler([this] { ++notices_; });
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string Path(const char* name) const { return (folder_ / name).string(); }

  // Hands the thread's messages on until `count` notices have come in all;
  // whether they did.
  bool PumpUntilNotices(int count) {
    const auto start = std::chrono::steady_clock::now();
    while (notices_ < count) {
      if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(PatienceMs)) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    return true;
  }

  // Lets the thread's messages through for a while: no further notice may
  // come from them.
  void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  fs::path folder_;
  WaveOutPlayer player_;
  int notices_ = 0;
};

TEST_F(WaveOutPlayerTest, ATrackPlaysToItsEndOnceAndAgainAfterARewind) {
  WriteTone(folder_ / "Track2.wav", 22050, 22050 / 5);  // 200 ms
  player_.Open(Path("Track2.wav"));
  EXPECT_EQ(player_.Length(), 200);
  EXPECT_EQ(player_.Position(), 0);
  EXPECT_EQ(notices_, 0) << "no notice was asked for";

  player_.Play();
  EXPECT_EQ(notices_, 0) << "notices come from the messages, never from inside a command";
  EXPECT_LT(player_.Position(), player_.Length()) << "playing, short of the end";
  ASSERT_TRUE(PumpUntilNotices(1));
  EXPECT_EQ(player_.Position(), player_.Length()) << "the end notice puts the position on the end";
  PumpFor(100);
  EXPECT_EQ(notices_, 1) << "one play, one notice";

  // At the end, a play starts again from the beginning.
  player_.Play();
  EXPECT_LT(player_.Position(), player_.Length());
  ASSERT_TRUE(PumpUntilNotices(2));
  EXPECT_EQ(player_.Position(), player_.Length());
}

TEST_F(WaveOutPlayerTest, CommandsAnswerWithOneNoticeEach) {
  WriteTone(folder_ / "Track2.wav", 8000, 8000 * 30);  // 30 s: never reaches its end here

  // Nothing open: nothing plays, and the notice comes at once.
  player_.Play();
  ASSERT_TRUE(PumpUntilNotices(1));
  EXPECT_EQ(player_.Length(), 0);

  player_.RequestNotice();
  player_.Open(Path("Track2.wav"));
  ASSERT_TRUE(PumpUntilNotices(2)) << "a requested notice follows the open";

  player_.Play();
  // A play while sounding is answered at once; the sound goes on.
  player_.Play();
  ASSERT_TRUE(PumpUntilNotices(3));
  EXPECT_LT(player_.Position(), player_.Length());

  // Closing cuts the sound off: its play is answered as superseded, and the
  // close's own requested notice comes too.
  player_.RequestNotice();
  player_.Close();
  ASSERT_TRUE(PumpUntilNotices(5));
  EXPECT_EQ(player_.Position(), 0);
  EXPECT_EQ(player_.Length(), 0);
  PumpFor(100);
  EXPECT_EQ(notices_, 5);
}

TEST_F(WaveOutPlayerTest, MutedTracksStillEndOnTime) {
  WriteTone(folder_ / "Track2.wav", 8000, 800);  // 100 ms
  player_.SetMuted(true);
  player_.Open(Path("Track2.wav"));
  player_.Play();
  ASSERT_TRUE(PumpUntilNotices(1));
  EXPECT_EQ(player_.Position(), player_.Length());
}

struct BadFile {
  const char* name;
  const char* file;                    // under the test's folder
  void (*make)(const fs::path& path);  // none: the file is not there
  const char* reason;
};

class WaveOutPlayerFiles : public WaveOutPlayerTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(WaveOutPlayerFiles, AreNamedWithTheReasonAndLeaveThePlayerClosed) {
  const BadFile& c = GetParam();
  if (c.make != nullptr) c.make(folder_ / c.file);
  player_.RequestNotice();
  try {
    player_.Open(Path(c.file));
    FAIL() << "opened " << c.file;
  } catch (const MediaError& error) {
    const std::string text = error.what();
    EXPECT_NE(text.find(Path(c.file)), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
  }
  EXPECT_EQ(player_.Length(), 0);
  ASSERT_TRUE(PumpUntilNotices(1)) << "a failed open still answers a requested notice";
  player_.Play();
  ASSERT_TRUE(PumpUntilNotices(2)) << "nothing to play: answered at once";
}

INSTANTIATE_TEST_SUITE_P(
    Files, WaveOutPlayerFiles,
    ::testing::Values(BadFile{"Missing", "Track7.wav", nullptr, "No such file or directory"},
                      BadFile{"Folder", "Track3.wav", [](const fs::path& p) { fs::create_directories(p); },
                              "it is a folder, not a file"},
                      BadFile{"Empty", "Track4.wav",
                              [](const fs::path& p) { std::ofstream(p, std::ios::binary); },
                              "the file is empty"},
                      BadFile{"NotAWave", "Track5.wav",
                              [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "MThd"; },
                              "it is not a RIFF wave file"},
                      BadFile{"JapaneseName", "曲6.wav", nullptr, "No such file or directory"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace washi
