// The resume point on disk: read only when it is one, never through a link;
// written private and whole, so that a write killed at any moment leaves the
// previous point or the new one.

#include "files/resume_point_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "format/resume_file.h"
#include "tests/support/temp_directory.h"

namespace washi {
namespace {

// A point whose contents tell the round that wrote it.
ResumePoint PointOfRound(uint32_t round) {
  ResumePoint point;
  point.Engine.ElapsedMs = round;
  point.Engine.WaitTime = round * 7;
  // Every field comes from the round, so points of different rounds differ. Round 5, for example,
  // gives ElapsedMs 5, WaitTime 35, and a Block whose first two values are 5 and 105.
  point.Block = {static_cast<uint16_t>(round % 50), 100 + round, 0x1234567890ull * round};
  for (uint32_t i = 0; i < MemoStoreSize; ++i) point.MemoStore[i] = static_cast<uint8_t>(i * 31 + round);
  return point;
}

using ResumePointFile = testing::TempDirectory;

TEST_F(ResumePointFile, ReadsBackWhatItWroteWithTheOwnerAloneAllowedIn) {
  const std::string path = dir + files::ResumePointFileName;
  files::WriteResumePointFile(path, PointOfRound(5));
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // Masking with 07777 keeps the special bits as well, so the mode must be exactly owner read and
  // write.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  ResumePoint point;
  std::string problem;
  ASSERT_TRUE(files::ReadResumePointFile(path, point, problem)) << problem;
  // Compared through their encodings, so every encoded field must match.
  EXPECT_EQ(EncodeResumePoint(point), EncodeResumePoint(PointOfRound(5)));
  // Only the point file remains, with no temporary file left beside it.
  EXPECT_EQ(Entries(), std::vector<std::string>({files::ResumePointFileName}));
}

TEST_F(ResumePointFile, WhatIsNoPointIsNamedAndLeftAlone) {
  const std::string path = dir + "point.wrp";
  std::vector<uint8_t> longest = EncodeResumePoint(PointOfRound(1));
  // An encoded point padded with zeros to one byte past the largest size a resume file may have.
  longest.resize(ResumeFileLargestSize + 1, 0);
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* says;  // empty: nothing there, and nothing said
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, ""},
      {"a folder", [&] { std::filesystem::create_directory(path); }, "is not a regular file"},
      {"a link to a point",
       [&] {
         files::WriteResumePointFile(dir + "real.wrp", PointOfRound(2));
         std::filesystem::create_symlink(dir + "real.wrp", path);
       },
       "is a symbolic link, which is not followed"},
      {"an empty file", [&] { Put("point.wrp", {}); }, "is not a resume point"},
      {"a file too long to be one", [&] { Put("point.wrp", longest); }, "is too long for a resume point"},
  };
  for (const Case& test : cases) {
    // Each case starts from a clean name, and the link's target is removed too, so that nothing
    // carries over between cases.
    std::filesystem::remove_all(path);
    std::filesystem::remove_all(dir + "real.wrp");
    test.make();
    ResumePoint point;
    // Preset so the "nothing" case shows the reader clears the problem text.
    std::string problem = "left over";
    EXPECT_FALSE(files::ReadResumePointFile(path, point, problem)) << test.what;
    if (*test.says == '\0') {
      EXPECT_EQ(problem, "") << test.what;
    } else {
      // The problem text is the path followed by the case's phrase.
      EXPECT_EQ(problem, "the file " + path + " " + test.says) << test.what;
    }
  }
}

// What the writing child tells its parent, in memory both share.
struct WriteProgress {
  // Set before a write starts.
  std::atomic<uint32_t> begun;
  // Set once the write has returned.
  std::atomic<uint32_t> finished;
};

TEST_F(ResumePointFile, AWriteKilledAtAnyMomentLeavesTheOldPointOrTheNew) {
  // In memory where there is such a folder, so that the kills fall in every
  // part of many writes.
  std::error_code error;
  // mkdtemp fills in the XXXXXX in place, which is why the pattern is passed as writable data.
  std::string pattern = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm/washi-resume-kill-XXXXXX"
                                                                         : dir + "kill-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string folder = pattern + "/";
  const std::string path = folder + files::ResumePointFileName;
  // A shared anonymous mapping stays shared across fork, so the parent sees what the child stores.
  auto* progress = static_cast<WriteProgress*>(
      ::mmap(nullptr, sizeof(WriteProgress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(progress, MAP_FAILED);
  // Placement new constructs the atomics at zero in the mapped memory.
  new (progress) WriteProgress{};
  // Round 0 is in place before the first kill, so every read has a point to find.
  files::WriteResumePointFile(path, PointOfRound(0));

  std::mt19937 random(20261218);
  for (int kill = 0; kill < 1000; ++kill) {
    const pid_t child = ::fork();
    if (child == 0) {
      // Each child goes on from the round after the last one finished, so rounds keep rising
      // across children. It loops until killed and leaves with _exit on a failure.
      for (uint32_t round = progress->finished + 1;; ++round) {
        const ResumePoint point = PointOfRound(round);
        progress->begun = round;
        try {
          files::WriteResumePointFile(path, point);
        } catch (...) {
          ::_exit(1);
        }
        progress->finished = round;
      }
    }
    ASSERT_GT(child, 0);
    // Waits for the child to begin one to three rounds past the last finished one. With 40
    // finished and random() % 3 giving 2, it waits for round 43 to begin.
    const uint32_t awaited = progress->finished + 1 + static_cast<uint32_t>(random() % 3);
    int status = 0;
    bool ended = false;
    while (!ended && progress->begun < awaited) {
      std::this_thread::sleep_for(std::chrono::microseconds(10));
      // A nonzero result from waitpid with WNOHANG means the child has already ended, or cannot be
      // waited for.
      ended = ::waitpid(child, &status, WNOHANG) != 0;
    }
    ASSERT_FALSE(ended) << "the writing child ended by itself";
    // A random delay of 0 to 399 microseconds places the kill somewhere inside the write.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);

    ResumePoint point;
    std::string problem;
    ASSERT_TRUE(files::ReadResumePointFile(path, point, problem)) << "kill " << kill << ": " << problem;
    // The round is read back from ElapsedMs, where PointOfRound stores it.
    const uint32_t round = point.Engine.ElapsedMs;
    ASSERT_TRUE(round == progress->finished || round == progress->begun)
        << "kill " << kill << ": round " << round << " of " << progress->finished << ".." << progress->begun;
    // The whole encoding must match that round's point, so no mix of two rounds can pass.
    ASSERT_EQ(EncodeResumePoint(point), EncodeResumePoint(PointOfRound(round))) << "kill " << kill;
  }
  // Whatever the kills left beside the point, the next write clears away.
  files::WriteResumePointFile(path, PointOfRound(1));
  size_t entries = 0;
  // Counts every entry left in the folder after the final write.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) entries += entry.exists();
  EXPECT_EQ(entries, 1u);
  ::munmap(progress, sizeof(WriteProgress));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace washi
