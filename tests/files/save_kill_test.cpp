// The save file is replaced by renaming a finished new file over it, so no
// moment of a save leaves anything at the save name but the previous save or
// the new one, whole. Shown under the harshest stop: a child process saves in
// a loop, each round's memo data its own, and is killed (SIGKILL) at a random
// moment, a thousand times over. After every kill the file is a whole
// 16,384-byte save of the last round finished or of the round under way, at
// most the one new file the killed save left lies beside it (the next save
// removes it), and a start of the engine reads the file.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "format/opcodes.h"
#include "format/save_file_image.h"
#include "files_fixture.h"
#include "files/file_host.h"
#include "files/save_file.h"

namespace washi {
namespace {

// Where in a save each kill falls is left to chance; the checks hold
// wherever it falls.
constexpr int Kills = 1000;

using MemoBytes = std::array<uint8_t, MemoStoreSize>;

void PutLittleEndian32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Every round's data differ from every other round's (the block number in the
// header is the round's), and every header is one the memo operations can
// have written, so that the engine takes it at start.
MemoBytes MemoDataOfRound(uint32_t round) {
  MemoBytes data;
  for (uint32_t i = 0; i < MemoStoreSize; ++i) data[i] = static_cast<uint8_t>(i * 131 + round * 7 + (i >> 9));
  const uint32_t countA = round % 5;
  PutLittleEndian32(&data[0], round + 1);
  PutLittleEndian32(&data[4], countA);
  PutLittleEndian32(&data[8], (round / 5) % 5);
  PutLittleEndian32(&data[12], std::min(countA, 3u));
  return data;
}

void Save(const std::string& dir, const MemoBytes& data) {
  uint8_t memo[MemoStoreSize];
  std::copy(data.begin(), data.end(), memo);
  files::WriteSaveFile(dir, memo);
}

// What the saving child tells its parent, in memory both share. A round is
// begun before its save starts and finished once the save has returned.
struct Progress {
  std::atomic<uint32_t> begun;
  std::atomic<uint32_t> finished;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "shared between processes");

[[noreturn]] void SaveUntilKilled(const std::string& dir, Progress& progress) {
  for (uint32_t round = progress.finished + 1;; ++round) {
    const MemoBytes data = MemoDataOfRound(round);
    progress.begun = round;
    try {
      Save(dir, data);
    } catch (...) {
      ::_exit(1);
    }
    progress.finished = round;
  }
}

// Starts saving children and kills them, from a process of its own forked
// while the test holds little memory: a fork copies the page tables of all
// its parent holds, and the engine and what the sanitizers keep of freed
// memory would make each of a thousand forks several times slower.
class ChildKiller {
 public:
  ChildKiller(const std::string& dir, Progress& progress) {
    int requests[2];
    int replies[2];
    if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(replies, O_CLOEXEC) != 0) return;
    killer_ = ::fork();
    if (killer_ == 0) {
      ::close(requests[1]);
      ::close(replies[0]);
      Serve(dir, progress, requests[0], replies[1]);
    }
    ::close(requests[0]);
    ::close(replies[1]);
    requests_ = requests[1];
    replies_ = replies[0];
  }
  ~ChildKiller() {
    ::close(requests_);  // the killer ends when it reads no more requests
    ::close(replies_);
    if (killer_ > 0) ::waitpid(killer_, nullptr, 0);
  }

  // Starts a child saving the rounds after `progress.finished` and kills it
  // `delay` after it has begun its `saves`th save (at once for 0). Returns
  // the child's wait status, or -1.
  int SaveAndKill(uint32_t saves, std::chrono::microseconds delay) {
    const int64_t request[2] = {saves, delay.count()};
    int status = -1;
    if (::write(requests_, request, sizeof request) != sizeof request ||
        ::read(replies_, &status, sizeof status) != sizeof status) {
      return -1;
    }
    return status;
  }

 private:
  [[noreturn]] static void Serve(const std::string& dir, Progress& progress, int requests, int replies) {
    int64_t request[2] = {};
    while (::read(requests, request, sizeof request) == sizeof request) {
      const uint32_t awaited = progress.finished + static_cast<uint32_t>(request[0]);
      int status = -1;
      const pid_t child = ::fork();
      if (child == 0) SaveUntilKilled(dir, progress);
      // Waiting for the child's progress rather than a time lets the kills
      // fall inside saves however slowly a child gets going.
      bool ended = child < 0;
      while (!ended && progress.begun < awaited) {
        std::this_thread::sleep_for(std::chrono::microseconds(10));
        ended = ::waitpid(child, &status, WNOHANG) != 0;
      }
      if (!ended) {
        std::this_thread::sleep_for(std::chrono::microseconds(request[1]));
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
      }
      if (::write(replies, &status, sizeof status) != sizeof status) break;
    }
    ::_exit(0);
  }

  pid_t killer_ = -1;
  int requests_ = -1;
  int replies_ = -1;
};

// The engine's start on the real file services, recording what it reports.
class StartHost : public FileHost {
 public:
  using FileHost::FileHost;
  std::vector<std::string> reports;
  void PlayTrack(uint8_t) override {}
  void LoopTrack(uint8_t) override {}
  void ShowMessage(const std::string& text) override { reports.push_back(text); }
  void ReportDiagnostic(const std::string& text) override { reports.push_back(text); }
};

class SaveKillTest : public testing::TempDirectory {
 protected:
  void SetUp() override {
    TempDirectory::SetUp();
    // A kill leaves the same files on every file system: it stops the
    // process, not the system, which still writes out what it was given. In
    // memory a save takes no time waiting for the disk, so the kills fall
    // in every part of many saves and the test stays quick.
    std::error_code error;
    const bool inMemory = std::filesystem::is_directory("/dev/shm", error);
    std::string pattern = inMemory ? "/dev/shm/washi-save-kill-XXXXXX" : dir + "temp-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    tempDir = pattern + "/";
    gameDir = dir + "game/";
    std::filesystem::create_directories(gameDir + "Block/DIV0");
    Put("game/Block/DIV0/Block0.dat", {OpHalt});
    progress = static_cast<Progress*>(
        ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(progress, MAP_FAILED);
    new (progress) Progress{};
    killer = std::make_unique<ChildKiller>(tempDir, *progress);
    host = std::make_unique<StartHost>(gameDir, tempDir);
    engine = std::make_unique<Engine>(*host);
  }
  void TearDown() override {
    engine.reset();
    killer.reset();
    ::munmap(progress, sizeof(Progress));
    std::filesystem::remove_all(tempDir);
    TempDirectory::TearDown();
  }

  // The new files saves left beside the save file. Counted without taking
  // memory: a fork copies what the parent holds, and the sanitizers hold on
  // to every block freed.
  int Leftovers() const {
    DIR* listing = ::opendir(tempDir.c_str());
    if (listing == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(listing)) {
      count += std::string_view(entry->d_name).starts_with(".ユーザー情報.ico.");
    }
    ::closedir(listing);
    return count;
  }

  // The bytes at the save name, or -1 when no regular file of mode 0600
  // stands there.
  ssize_t ReadSave(std::array<uint8_t, SaveFileSize + 1>& bytes) const {
    const int fd = ::open(files::SaveFilePath(tempDir).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & 07777) != 0600) {
      if (fd >= 0) ::close(fd);
      return -1;
    }
    ssize_t have = 0;
    for (ssize_t got = 1; got > 0 && have < static_cast<ssize_t>(bytes.size()); have += got) {
      got = ::read(fd, bytes.data() + have, bytes.size() - static_cast<size_t>(have));
      if (got < 0) have = -1;
      if (got <= 0) break;
    }
    ::close(fd);
    return have;
  }

  // Starts the engine as the player would, and sees it take `round`'s memos.
  void ExpectStartReads(uint32_t round) {
    host->reports.clear();
    InitEngine(*engine, frame.data(), +1);
    EXPECT_TRUE(host->reports.empty()) << host->reports.front();
    const MemoBytes data = MemoDataOfRound(round);
    EXPECT_EQ(engine->SavedBlockNumber, static_cast<int32_t>(round + 1));
    EXPECT_EQ(engine->MemoCountA, round % 5);
    EXPECT_EQ(engine->MemoCountB, (round / 5) % 5);
    EXPECT_EQ(engine->MemoIndex, std::min(round % 5, 3u));
    // Slot 0 comes back whole from the spare block, under the header.
    const uint8_t* store = engine->Memory.MemoStore;
    EXPECT_TRUE(std::equal(data.begin() + MemoSlotSize, data.end(), store + MemoSlotSize));
    EXPECT_TRUE(std::equal(data.end() - MemoSlotSize, data.end(), store));
  }

  std::string tempDir;
  std::string gameDir;
  Progress* progress = nullptr;
  std::unique_ptr<ChildKiller> killer;
  std::unique_ptr<StartHost> host;
  std::unique_ptr<Engine> engine;
  std::vector<uint8_t> frame = std::vector<uint8_t>(static_cast<size_t>(PageWidth) * PageHeight * 3);
};

// How long a save takes here.
std::chrono::microseconds TimeOfASave(const std::string& dir) {
  constexpr int Saves = 20;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < Saves; ++i) Save(dir, MemoDataOfRound(0));
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) /
         Saves;
}

TEST_F(SaveKillTest, AKillAtAnyMomentLeavesTheLastSaveOrTheNewOneWhole) {
  // Each kill falls before the first save or at a random moment from the
  // start of the first, second or third.
  std::mt19937 random(20261217);
  std::uniform_int_distribution<uint32_t> saves(0, 3);
  std::uniform_int_distribution<int64_t> delay(0, std::max<int64_t>(TimeOfASave(tempDir).count(), 1) - 1);
  uint32_t fileRound = 0;
  Save(tempDir, MemoDataOfRound(fileRound));
  std::array<uint8_t, SaveFileSize + 1> file;
  int leftoversSeen = 0;
  int roundsUnderWayInPlace = 0;
  for (int kill = 0; kill < Kills; ++kill) {
    progress->begun = fileRound;
    progress->finished = fileRound;
    const uint32_t awaited = saves(random);
    const int status =
        killer->SaveAndKill(awaited, std::chrono::microseconds(awaited == 0 ? 0 : delay(random)));
    ASSERT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "kill " << kill << ": the child was not killed while saving (status " << status << ")";
    const uint32_t finished = progress->finished;
    const uint32_t begun = progress->begun;

    ASSERT_EQ(ReadSave(file), static_cast<ssize_t>(SaveFileSize))
        << "kill " << kill << ": no whole private save file at the save name";
    const auto holds = [&file](uint32_t round) {
      uint8_t memo[MemoStoreSize];
      const MemoBytes data = MemoDataOfRound(round);
      std::copy(data.begin(), data.end(), memo);
      const SaveFileImage image = BuildSaveFileImage(memo);
      return std::equal(image.begin(), image.end(), file.begin());
    };
    if (holds(finished)) {
      fileRound = finished;
    } else {
      ASSERT_TRUE(holds(begun)) << "kill " << kill << ": the file holds neither round " << finished
                                << " nor round " << begun;
      fileRound = begun;
      ++roundsUnderWayInPlace;
    }
    const int leftovers = Leftovers();
    ASSERT_LE(leftovers, 1) << "kill " << kill << ": new files pile up beside the save file";
    leftoversSeen += leftovers;
    ExpectStartReads(fileRound);
    if (HasFailure()) return;
  }

  // The next save removes what the last kill left, and leaves nothing itself.
  Save(tempDir, MemoDataOfRound(fileRound + 1));
  EXPECT_EQ(Leftovers(), 0);
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(tempDir), std::filesystem::directory_iterator()), 1);
  ExpectStartReads(fileRound + 1);

  std::cout << "[ INFO     ] " << Kills << " kills over " << fileRound << " rounds saved; " << leftoversSeen
            << " left a new file behind, " << roundsUnderWayInPlace
            << " found the round under way already in place\n";
}

}  // namespace
}  // namespace washi
