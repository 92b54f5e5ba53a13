// Save files: the input is the file "ユーザー情報.ico" in TempDir.
//
// The file service reads it from disk and the format alone takes it apart:
// both must agree on whether it holds memo data, and on the data. Then an
// engine starts with that data on a memo page, where a reader stores,
// deletes, turns pages and resumes the saved block; the page saves after
// every change. Whatever the engine saved must start the next engine with the
// same memo registers, every slot whole, and no complaint about the file.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>

#include "files/save_file.h"
#include "format/byte_order.h"
#include "format/save_file_image.h"
#include "fuzz/frame_driver.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/seed_scenes.h"

namespace {

using washi::MemoSlotSize;
using washi::MemoStoreSize;

// A private directory standing for TempDir, removed when the process ends.
// Every input is written there, so it lies in memory where the system has a
// folder for that.
struct ScratchDirectory {
  std::string path;
  ScratchDirectory() {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path parent =
        std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
    std::string name = (parent / "washi-save-fuzz-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    path = name + "/";
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::string& TempDir() {
  static const ScratchDirectory directory;
  return directory.path;
}

// Starts an engine on the memo page with `memoData` as the save file's memo
// data (none: no save file). The page's resume choice finds the memo page
// again under the block number the data names.
void StartOnMemoPage(washi::fuzz::FrameDriver& driver, const uint8_t* memoData) {
  static const std::vector<uint8_t> memoScene = washi::fuzz::MemoScene();
  driver.host.AddBlock(0, memoScene);
  if (memoData != nullptr) {
    driver.host.AddBlock(memoData[0], memoScene);
    driver.host.saveData.emplace();
    std::copy(memoData, memoData + MemoStoreSize, driver.host.saveData->begin());
  }
  WASHI_FUZZ_CHECK(driver.Start(+1));
}

// The engine took the save file's header as it stands, or found it damaged,
// said so, and started empty.
void CheckLoadedHeader(washi::fuzz::FrameDriver& driver, const uint8_t* memoData) {
  const washi::Engine& engine = driver.engine();
  if (memoData != nullptr && driver.host.diagnostics.empty()) {
    WASHI_FUZZ_CHECK(static_cast<uint32_t>(engine.SavedBlockNumber) == washi::ReadLe32(memoData));
    WASHI_FUZZ_CHECK(engine.MemoCountA == washi::ReadLe32(memoData + 4));
    WASHI_FUZZ_CHECK(engine.MemoCountB == washi::ReadLe32(memoData + 8));
    WASHI_FUZZ_CHECK(engine.MemoIndex == washi::ReadLe32(memoData + 12));
  } else {
    WASHI_FUZZ_CHECK(engine.SavedBlockNumber == 0 && engine.MemoCountA == 0 && engine.MemoCountB == 0 &&
                     engine.MemoIndex == 0);
  }
}

void CheckBothReadersAgree(std::span<const uint8_t> file) {
  uint8_t extracted[MemoStoreSize] = {};
  const bool holdsMemos = washi::ExtractMemoData(file, extracted);
  WASHI_FUZZ_CHECK(holdsMemos == (file.size() >= washi::SaveFileMinimumSize));

  {
    std::ofstream out(TempDir() + washi::SaveFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    WASHI_FUZZ_CHECK(out.good());
  }
  uint8_t read[MemoStoreSize] = {};
  std::string warning;
  const bool found = washi::files::ReadSaveFile(TempDir(), read, warning);
  WASHI_FUZZ_CHECK(found == holdsMemos);
  WASHI_FUZZ_CHECK(found == warning.empty());
  if (found) WASHI_FUZZ_CHECK(std::memcmp(read, extracted, MemoStoreSize) == 0);
}

// What the engine saved reads back whole and starts the next engine cleanly.
void CheckSavedStore(const std::array<uint8_t, MemoStoreSize>& saved) {
  uint8_t memoData[MemoStoreSize];
  std::copy(saved.begin(), saved.end(), memoData);
  const washi::SaveFileImage image = washi::BuildSaveFileImage(memoData);
  uint8_t back[MemoStoreSize] = {};
  WASHI_FUZZ_CHECK(washi::ExtractMemoData(image, back));
  WASHI_FUZZ_CHECK(std::memcmp(back, memoData, MemoStoreSize) == 0);

  washi::fuzz::FrameDriver next;
  StartOnMemoPage(next, back);
  WASHI_FUZZ_CHECK(next.host.diagnostics.empty());
  CheckLoadedHeader(next, back);
  // Slot 0 comes back from the spare block, whole under the header.
  const uint8_t* store = next.engine().Memory.MemoStore;
  WASHI_FUZZ_CHECK(std::memcmp(store, back + 8 * MemoSlotSize, MemoSlotSize) == 0);
  WASHI_FUZZ_CHECK(std::memcmp(store + MemoSlotSize, back + MemoSlotSize, 7 * MemoSlotSize) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  CheckBothReadersAgree(file);

  uint8_t memoData[MemoStoreSize] = {};
  const bool holdsMemos = washi::ExtractMemoData(file, memoData);
  washi::fuzz::FrameDriver driver;
  StartOnMemoPage(driver, holdsMemos ? memoData : nullptr);
  CheckLoadedHeader(driver, holdsMemos ? memoData : nullptr);

  driver.Play(120, washi::fuzz::HashBytes(data, size));
  if (driver.host.saveData) CheckSavedStore(*driver.host.saveData);
  return 0;
}
