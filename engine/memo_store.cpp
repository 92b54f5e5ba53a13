#include <algorithm>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "format/byte_order.h"
#include "format/save_file_image.h"

namespace washi {

namespace {

uint8_t* MemoBlock(Engine& engine, uint32_t block) {
  ++engine.Memory.Writes;
  return SceneBytes(engine.Memory, MemoSlotPosition(block), MemoSlotSize);
}

uint32_t& CurrentPageCount(Engine& engine) {
  return engine.MemoIndex < MemoSlotsPerPage ? engine.MemoCountA : engine.MemoCountB;
}

}  // namespace

// The three memo operations keep the current page's index at base + count
// (base + 3 on a full page); registers that break this were not left by
// them, and taking them would let later deletes and stores run the counts out
// of range.
std::string MemoRegisterFault(uint32_t countA, uint32_t countB, uint32_t index) {
  if (countA > MemoSlotsPerPage) return "MemoCountA " + std::to_string(countA) + ", above 4";
  if (countB > MemoSlotsPerPage) return "MemoCountB " + std::to_string(countB) + ", above 4";
  if (index >= MemoSlotCount) return "MemoIndex " + std::to_string(index) + ", above 7";
  const uint32_t base = index < MemoSlotsPerPage ? 0 : MemoSlotsPerPage;
  const uint32_t count = index < MemoSlotsPerPage ? countA : countB;
  const uint32_t expected = base + std::min(count, MemoSlotsPerPage - 1);
  if (index != expected) {
    return "MemoIndex " + std::to_string(index) + " does not follow its page's count " +
           std::to_string(count);
  }
  return {};
}

void StoreMemo(Engine& engine, Position glyph) {
  if (engine.MemoIndex >= MemoSlotCount) return;
  uint8_t* slot = MemoBlock(engine, engine.MemoIndex);
  // At most one slot's worth, and never past the end of the glyph's own region.
  const uint32_t length = std::min(MemoSlotSize, BytesToRegionEnd(glyph));
  const uint8_t* record = SceneBytes(engine.Memory, glyph, length);
  if (record == nullptr || length == 0) return;
  // The glyph may be a memo already, even this very slot.
  std::memmove(slot, record, length);
  if (engine.MemoIndex % MemoSlotsPerPage != MemoSlotsPerPage - 1) {
    engine.MemoIndex += 1;
    CurrentPageCount(engine) += 1;
  } else {
    // A full page: further stores replace its last memo.
    CurrentPageCount(engine) = MemoSlotsPerPage;
  }
}

void DeleteMemo(Engine& engine) {
  uint32_t& count = CurrentPageCount(engine);
  if (count == MemoSlotsPerPage) {
    count = MemoSlotsPerPage - 1;
  } else if (engine.MemoIndex % MemoSlotsPerPage != 0) {
    engine.MemoIndex -= 1;
    count -= 1;
  } else {
    count = 0;
  }
}

void SelectMemoPage(Engine& engine, MemoPage page) {
  const uint32_t base = page == MemoPage::A ? 0 : MemoSlotsPerPage;
  const uint32_t count = page == MemoPage::A ? engine.MemoCountA : engine.MemoCountB;
  // On a full page the index stays on its last slot.
  engine.MemoIndex = count == MemoSlotsPerPage ? base + MemoSlotsPerPage - 1 : base + count;
}

void SaveMemos(Engine& engine) {
  uint8_t* slot0 = MemoBlock(engine, 0);
  uint8_t* spare = MemoBlock(engine, MemoSpareBlock);
  std::memcpy(spare, slot0, MemoSlotSize);
  WriteLe32(slot0 + MemoHeaderBlockNumber, static_cast<uint32_t>(engine.BlockNumber));
  WriteLe32(slot0 + MemoHeaderCountA, engine.MemoCountA);
  WriteLe32(slot0 + MemoHeaderCountB, engine.MemoCountB);
  WriteLe32(slot0 + MemoHeaderIndex, engine.MemoIndex);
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
    fault = MemoRegisterFault(ReadLe32(read + MemoHeaderCountA), ReadLe32(read + MemoHeaderCountB),
                        ReadLe32(read + MemoHeaderIndex));
  if (!found || !fault.empty()) {
    if (!fault.empty()) {
      engine.host.ReportDiagnostic(
          "save file " + engine.host.TempDir() + SaveFileName + ": its memo header is damaged (" + fault +
          "); the memo store starts empty and the file is left as it is until the next save");
    }
    std::memset(engine.Memory.MemoStore, 0, MemoStoreSize);
    ++engine.Memory.Writes;
    engine.SavedBlockNumber = 0;
    engine.MemoCountA = 0;
    engine.MemoCountB = 0;
    engine.MemoIndex = 0;
    return;
  }
  std::memcpy(engine.Memory.MemoStore, read, MemoStoreSize);
  ++engine.Memory.Writes;
  engine.SavedBlockNumber = static_cast<int32_t>(ReadLe32(read + MemoHeaderBlockNumber));
  engine.MemoCountA = ReadLe32(read + MemoHeaderCountA);
  engine.MemoCountB = ReadLe32(read + MemoHeaderCountB);
  engine.MemoIndex = ReadLe32(read + MemoHeaderIndex);
  // The file carries slot 0 whole in the spare block, under the header.
  std::memcpy(MemoBlock(engine, 0), MemoBlock(engine, MemoSpareBlock), MemoSlotSize);
}

}  // namespace washi
