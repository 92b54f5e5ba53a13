#include <algorithm>
#include <cstring>
#include <string>

#include "engine/engine.h"

namespace washi {

namespace {

constexpr uint32_t SlotsPerPage = 4;
constexpr uint32_t SpareBlock = 8;  // holds slot 0 while the header lies over it
const char* const SaveFileName = "ユーザー情報.ico";

uint8_t* MemoBlock(Engine& engine, uint32_t block) {
  return SceneBytes(engine.Memory, MemoSlotPosition(block), MemoSlotSize);
}

uint32_t& CurrentPageCount(Engine& engine) {
  return engine.MemoIndex < SlotsPerPage ? engine.MemoCountA : engine.MemoCountB;
}

void PutLittleEndian32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t LittleEndian32(const uint8_t* in) {
  return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

// What is wrong with a save file's memo header, or an empty text. The three
// memo operations keep the current page's index at base + count (base + 3 on
// a full page); a header that breaks this was not written by them, and
// taking it would let later deletes and stores run the counts out of range.
std::string HeaderFault(uint32_t countA, uint32_t countB, uint32_t index) {
  if (countA > SlotsPerPage) return "MemoCountA " + std::to_string(countA) + ", above 4";
  if (countB > SlotsPerPage) return "MemoCountB " + std::to_string(countB) + ", above 4";
  if (index >= MemoSlotCount) return "MemoIndex " + std::to_string(index) + ", above 7";
  const uint32_t base = index < SlotsPerPage ? 0 : SlotsPerPage;
  const uint32_t count = index < SlotsPerPage ? countA : countB;
  const uint32_t expected = base + std::min(count, SlotsPerPage - 1);
  if (index != expected) {
    return "MemoIndex " + std::to_string(index) + " does not follow its page's count " +
           std::to_string(count);
  }
  return {};
}

}  // namespace

void StoreMemo(Engine& engine, Position glyph) {
  if (engine.MemoIndex >= MemoSlotCount) return;
  uint8_t* slot = MemoBlock(engine, engine.MemoIndex);
  // At most one slot's worth, and never past the end of the glyph's own region.
  const uint32_t length = std::min(MemoSlotSize, BytesToRegionEnd(glyph));
  const uint8_t* record = SceneBytes(engine.Memory, glyph, length);
  if (record == nullptr || length == 0) return;
  // The glyph may be a memo already, even this very slot.
  std::memmove(slot, record, length);
  if (engine.MemoIndex % SlotsPerPage != SlotsPerPage - 1) {
    engine.MemoIndex += 1;
    CurrentPageCount(engine) += 1;
  } else {
    // A full page: further stores replace its last memo.
    CurrentPageCount(engine) = SlotsPerPage;
  }
}

void DeleteMemo(Engine& engine) {
  uint32_t& count = CurrentPageCount(engine);
  if (count == SlotsPerPage) {
    count = SlotsPerPage - 1;
  } else if (engine.MemoIndex % SlotsPerPage != 0) {
    engine.MemoIndex -= 1;
    count -= 1;
  } else {
    count = 0;
  }
}

void SelectMemoPage(Engine& engine, MemoPage page) {
  const uint32_t base = page == MemoPage::A ? 0 : SlotsPerPage;
  const uint32_t count = page == MemoPage::A ? engine.MemoCountA : engine.MemoCountB;
  // On a full page the index stays on its last slot.
  engine.MemoIndex = count == SlotsPerPage ? base + SlotsPerPage - 1 : base + count;
}

void SaveMemos(Engine& engine) {
  uint8_t* slot0 = MemoBlock(engine, 0);
  uint8_t* spare = MemoBlock(engine, SpareBlock);
  std::memcpy(spare, slot0, MemoSlotSize);
  PutLittleEndian32(slot0, static_cast<uint32_t>(engine.BlockNumber));
  PutLittleEndian32(slot0 + 4, engine.MemoCountA);
  PutLittleEndian32(slot0 + 8, engine.MemoCountB);
  PutLittleEndian32(slot0 + 12, engine.MemoIndex);
  // Slot 0 must be whole again in memory even when the write fails.
  try {
    engine.host.WriteSaveFile(engine.Memory.MemoStore);
  } catch (...) {
    std::memcpy(slot0, spare, MemoSlotSize);
    throw;
  }
  std::memcpy(slot0, spare, MemoSlotSize);
}

void LoadMemos(Engine& engine) {
  uint8_t read[MemoStoreSize] = {};
  const bool found = engine.host.ReadSaveFile(read);
  std::string fault;
  if (found)
    fault = HeaderFault(LittleEndian32(read + 4), LittleEndian32(read + 8), LittleEndian32(read + 12));
  if (!found || !fault.empty()) {
    if (!fault.empty()) {
      engine.host.ReportDiagnostic(
          "save file " + engine.host.TempDir() + SaveFileName + ": its memo header is damaged (" + fault +
          "); the memo store starts empty and the file is left as it is until the next save");
    }
    std::memset(engine.Memory.MemoStore, 0, MemoStoreSize);
    engine.SavedBlockNumber = 0;
    engine.MemoCountA = 0;
    engine.MemoCountB = 0;
    engine.MemoIndex = 0;
    return;
  }
  std::memcpy(engine.Memory.MemoStore, read, MemoStoreSize);
  engine.SavedBlockNumber = static_cast<int32_t>(LittleEndian32(read));
  engine.MemoCountA = LittleEndian32(read + 4);
  engine.MemoCountB = LittleEndian32(read + 8);
  engine.MemoIndex = LittleEndian32(read + 12);
  // The file carries slot 0 whole in the spare block, under the header.
  std::memcpy(MemoBlock(engine, 0), MemoBlock(engine, SpareBlock), MemoSlotSize);
}

}  // namespace washi
