/*
 * Tests the memo store, eight fixed-size slots in two pages of four: page A is slots 0 to 3 and
 * page B is slots 4 to 7. StoreMemo copies a glyph record from the block buffer, or from a slot,
 * into the slot at MemoIndex. MemoCountA, MemoCountB and MemoIndex are moved by StoreMemo,
 * DeleteMemo and SelectMemoPage, and the current page is the one MemoIndex falls in. SaveMemos
 * writes the registers as a 16-byte little-endian header over slot 0 of the saved image, and
 * LoadMemos at start reads them back. LoadMemos rejects any header those operations could not have
 * produced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine_fixture.h"
#include "format/byte_order.h"

namespace washi {
namespace {

using testing::EngineFixture;

// An engine with four distinct glyph records in its block: glyph k is at
// Glyphs[k], its advance is 10 + k and its ink bytes are all k + 1.
struct Memos : EngineFixture {
  // Block offsets of the six glyph records, in writing order.
  std::vector<Position> glyphs;

  Memos() {
    BlockWriter writer;
    // A stop at offset 0 keeps every glyph record off offset 0.
    writer.Op(OpStop);
    for (uint8_t k = 0; k < 6; ++k) {
      glyphs.push_back(writer.Offset());
      GlyphSpec glyph = SolidGlyph(static_cast<uint8_t>(10 + k), 8, 4);
      // Filling the ink with k + 1 makes each copied record recognisable byte for byte.
      std::fill(glyph.Ink.begin(), glyph.Ink.end(), static_cast<uint8_t>(k + 1));
      writer.Glyph(glyph);
    }
    // Start loads the block, so the records exist in BlockBuffer at the offsets taken above.
    Start(writer);
  }

  Engine& E() { return *engine; }
  // The advance width kept in a slot: which glyph it holds (0 for none).
  int Advance(uint32_t slot) const { return engine->Memory.MemoStore[slot * MemoSlotSize + 2]; }
  std::vector<int> Advances() const {
    std::vector<int> advances;
    for (uint32_t slot = 0; slot < MemoSlotCount; ++slot) advances.push_back(Advance(slot));
    return advances;
  }
  // Writes the registers directly, bypassing the memo operations, so a test can begin from any
  // state.
  void SetRegisters(uint32_t countA, uint32_t countB, uint32_t index) {
    engine->MemoCountA = countA;
    engine->MemoCountB = countB;
    engine->MemoIndex = index;
  }
  void ExpectRegisters(uint32_t countA, uint32_t countB, uint32_t index) const {
    EXPECT_EQ(engine->MemoCountA, countA);
    EXPECT_EQ(engine->MemoCountB, countB);
    EXPECT_EQ(engine->MemoIndex, index);
  }
};

TEST(MemoStore, FourStoresFillPageAAndAFifthReplacesItsLastMemo) {
  Memos memos;
  // Each store fills the slot at MemoIndex and moves the index on, but on a full page the index
  // stays on the page's last slot, 3.
  for (int k = 0; k < 4; ++k) StoreMemo(memos.E(), memos.glyphs[k]);
  memos.ExpectRegisters(4, 0, 3);
  EXPECT_EQ(memos.Advances(), (std::vector<int>{10, 11, 12, 13, 0, 0, 0, 0}));
  // With page A full, the store lands on slot 3 again: glyph 3's advance 13 gives way to glyph 4's
  // 14, and the counts stay put.
  StoreMemo(memos.E(), memos.glyphs[4]);
  memos.ExpectRegisters(4, 0, 3);
  EXPECT_EQ(memos.Advances(), (std::vector<int>{10, 11, 12, 14, 0, 0, 0, 0}));
}

TEST(MemoStore, AStoredMemoIsACopyOfTheWholeRecord) {
  Memos memos;
  StoreMemo(memos.E(), memos.glyphs[2]);
  const uint8_t* record = &memos.E().Memory.BlockBuffer[memos.glyphs[2]];
  // The record is a 6-byte head and 4 rows of 4 ink bytes, 22 bytes, all copied into slot 0.
  EXPECT_TRUE(std::equal(record, record + 6 + 4 * 4, memos.E().Memory.MemoStore));
}

TEST(MemoStore, PageBStoresFromSlotFour) {
  Memos memos;
  // Index 4 puts the current page on B.
  memos.SetRegisters(0, 0, 4);
  // Five stores on B: the first four fill slots 4 to 7 and the fifth overwrites slot 7, so its
  // advance is 14, not 13.
  for (int k = 0; k < 5; ++k) StoreMemo(memos.E(), memos.glyphs[k]);
  memos.ExpectRegisters(0, 4, 7);
  EXPECT_EQ(memos.Advances(), (std::vector<int>{0, 0, 0, 0, 10, 11, 12, 14}));
}

TEST(MemoStore, DeleteOnAFullPageFreesItsLastSlotForTheNextStore) {
  Memos memos;
  for (int k = 0; k < 4; ++k) StoreMemo(memos.E(), memos.glyphs[k]);
  DeleteMemo(memos.E());
  // On a full page the index already sits on slot 3, so only the count drops; the next store then
  // refills slot 3.
  memos.ExpectRegisters(3, 0, 3);
  StoreMemo(memos.E(), memos.glyphs[5]);
  memos.ExpectRegisters(4, 0, 3);
  EXPECT_EQ(memos.Advances(), (std::vector<int>{10, 11, 12, 15, 0, 0, 0, 0}));
}

// Registers before and after one DeleteMemo.
struct DeleteCase {
  const char* name;
  std::array<uint32_t, 3> before;  // MemoCountA, MemoCountB, MemoIndex
  std::array<uint32_t, 3> after;
};

class Delete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(Delete, RemovesTheLastMemoOfTheCurrentPage) {
  Memos memos;
  // The page is chosen from the index: below 4 is A, from 4 up is B.
  const auto& [countA, countB, index] = GetParam().before;
  memos.SetRegisters(countA, countB, index);
  DeleteMemo(memos.E());
  memos.ExpectRegisters(GetParam().after[0], GetParam().after[1], GetParam().after[2]);
}

INSTANTIATE_TEST_SUITE_P(
    MemoStore, Delete,
    ::testing::Values(DeleteCase{"TwoOnA", {2, 3, 2}, {1, 3, 1}}, DeleteCase{"FullA", {4, 3, 3}, {3, 3, 3}},
                      DeleteCase{"EmptyA", {0, 3, 0}, {0, 3, 0}}, DeleteCase{"OneOnB", {2, 1, 5}, {2, 0, 4}},
                      DeleteCase{"FullB", {2, 4, 7}, {2, 3, 7}}, DeleteCase{"EmptyB", {2, 0, 4}, {2, 0, 4}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MemoStore, DeletedMemosStayInTheirSlots) {
  Memos memos;
  for (int k = 0; k < 2; ++k) StoreMemo(memos.E(), memos.glyphs[k]);
  DeleteMemo(memos.E());
  // Deleting only moves the registers: slot 1 still holds glyph 1's advance 11.
  EXPECT_EQ(memos.Advance(1), 11);
}

struct SelectCase {
  MemoPage page;
  uint32_t countA;
  uint32_t countB;
  uint32_t index;
};

class SelectPage : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectPage, PutsTheIndexAfterThePagesLastMemo) {
  Memos memos;
  // Index 6 starts on page B, so each case also shows switching to A or staying on B.
  memos.SetRegisters(GetParam().countA, GetParam().countB, 6);
  SelectMemoPage(memos.E(), GetParam().page);
  memos.ExpectRegisters(GetParam().countA, GetParam().countB, GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(MemoStore, SelectPage,
                         ::testing::Values(SelectCase{MemoPage::B, 1, 4, 7}, SelectCase{MemoPage::B, 1, 0, 4},
                                           SelectCase{MemoPage::B, 1, 3, 7}, SelectCase{MemoPage::A, 0, 2, 0},
                                           SelectCase{MemoPage::A, 2, 2, 2},
                                           SelectCase{MemoPage::A, 4, 2, 3}));

TEST(MemoStore, ARecordLongerThanASlotIsCutAtTheSlotsEnd) {
  EngineFixture fixture;
  BlockWriter writer;
  writer.Op(OpStop);
  const uint32_t glyph = writer.Offset();
  // The record is longer than a slot, so the copy stops at MemoSlotSize.
  writer.Glyph(SolidGlyph(40, 40, 40, 7));  // 6 + 20 * 40 = 806 bytes
  fixture.Start(writer);
  Engine& e = *fixture.engine;
  StoreMemo(e, glyph);
  // The last byte of slot 0 is still ink, so the copy runs right up to the slot's end.
  EXPECT_EQ(e.Memory.MemoStore[MemoSlotSize - 1], 0x77);
  EXPECT_EQ(e.Memory.MemoStore[MemoSlotSize], 0);  // slot 1 untouched
}

TEST(MemoStore, AGlyphAtTheBuffersEndIsCopiedOnlyAsFarAsTheBufferGoes) {
  EngineFixture fixture;
  std::vector<uint8_t> block(BlockBufferSize, 0x55);
  block[0] = OpStop;
  fixture.Start(block);
  Engine& e = *fixture.engine;
  std::fill(std::begin(e.Memory.MemoStore), std::end(e.Memory.MemoStore), uint8_t{0xAA});
  // Only 100 bytes remain in the block buffer from this offset, so 100 bytes are copied.
  StoreMemo(e, BlockBufferSize - 100);
  EXPECT_EQ(e.Memory.MemoStore[99], 0x55);
  // Past the copied bytes the slot keeps the 0xAA filling, and the store still counts as one memo.
  EXPECT_EQ(e.Memory.MemoStore[100], 0xAA);
  EXPECT_EQ(e.MemoIndex, 1u);
}

TEST(MemoStore, AMemoCanBeStoredAgainFromItsSlot) {
  Memos memos;
  StoreMemo(memos.E(), memos.glyphs[3]);
  // MemoSlotPosition gives a position inside the store, so slot 0's record is copied into slot 1.
  StoreMemo(memos.E(), MemoSlotPosition(0));
  EXPECT_EQ(memos.Advances(), (std::vector<int>{13, 13, 0, 0, 0, 0, 0, 0}));
}

// Saving lays the header over slot 0 only while the file is written.
TEST(SaveMemos, WritesTheHeaderOverSlotZeroAndKeepsSlotZeroWholeInTheSpareBlock) {
  Memos memos;
  Engine& e = memos.E();
  for (int k = 0; k < 3; ++k) StoreMemo(e, memos.glyphs[k]);
  SelectMemoPage(e, MemoPage::B);
  StoreMemo(e, memos.glyphs[4]);
  e.BlockNumber = 0x01020304;
  const std::vector<uint8_t> before(std::begin(e.Memory.MemoStore), std::end(e.Memory.MemoStore));

  SaveMemos(e);

  ASSERT_TRUE(memos.host.saveData.has_value());
  const std::array<uint8_t, MemoStoreSize>& saved = *memos.host.saveData;
  EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + 16),
            (std::vector<uint8_t>{4, 3, 2, 1, 3, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0}));
  EXPECT_TRUE(std::equal(saved.begin() + 16, saved.begin() + 4096, before.begin() + 16));
  // After byte 4096 the file carries the store's opening bytes as they were, so slot 0's record
  // survives under the header.
  EXPECT_TRUE(std::equal(saved.begin() + 4096, saved.end(), before.begin()));
  // After the save the live store matches what it was before, header bytes included.
  EXPECT_TRUE(
      std::equal(std::begin(e.Memory.MemoStore), std::begin(e.Memory.MemoStore) + 4096, before.begin()));
}

TEST(SaveMemos, AFailedWriteStillLeavesSlotZeroWhole) {
  Memos memos;
  Engine& e = memos.E();
  StoreMemo(e, memos.glyphs[2]);
  memos.host.failSaveWrites = true;
  // The write failure comes out as an EngineError.
  EXPECT_THROW(SaveMemos(e), EngineError);
  EXPECT_EQ(memos.Advance(0), 12);
  // Byte 1 would hold part of the block number and byte 4 count A under the header; both still
  // hold the glyph's own bytes.
  EXPECT_EQ(e.Memory.MemoStore[1], 0);
  EXPECT_EQ(e.Memory.MemoStore[4], 4);
}

TEST(SaveMemos, ASavedStoreComesBackByteForByte) {
  Memos memos;
  Engine& e = memos.E();
  for (int k = 0; k < 4; ++k) StoreMemo(e, memos.glyphs[k]);
  SelectMemoPage(e, MemoPage::B);
  for (int k = 4; k < 6; ++k) StoreMemo(e, memos.glyphs[k]);
  e.BlockNumber = 23;
  SaveMemos(e);

  EngineFixture restarted;
  restarted.host.saveData = memos.host.saveData;
  // Starting the engine loads the save file from the host.
  restarted.Start(std::vector<uint8_t>{OpStop});
  const Engine& r = *restarted.engine;
  EXPECT_TRUE(std::equal(std::begin(r.Memory.MemoStore), std::begin(r.Memory.MemoStore) + 4096,
                         std::begin(e.Memory.MemoStore)));
  EXPECT_EQ(r.SavedBlockNumber, 23);
  // The saved block number comes back as SavedBlockNumber, while BlockNumber starts again from 0.
  EXPECT_EQ(r.BlockNumber, 0);
  EXPECT_EQ(r.MemoCountA, 4u);
  EXPECT_EQ(r.MemoCountB, 2u);
  EXPECT_EQ(r.MemoIndex, 6u);
  EXPECT_TRUE(restarted.host.diagnostics.empty());
}

void ExpectEmptyStore(const Engine& e) {
  EXPECT_EQ(e.SavedBlockNumber, 0);
  EXPECT_EQ(e.MemoCountA, 0u);
  EXPECT_EQ(e.MemoCountB, 0u);
  EXPECT_EQ(e.MemoIndex, 0u);
  // Every register and every store byte must be zero, so no part of a rejected file leaks through.
  EXPECT_TRUE(std::all_of(std::begin(e.Memory.MemoStore), std::end(e.Memory.MemoStore),
                          [](uint8_t byte) { return byte == 0; }));
}

TEST(LoadMemos, WithoutASaveFileTheStoreIsEmpty) {
  EngineFixture fixture;
  fixture.Start(std::vector<uint8_t>{OpStop});
  ExpectEmptyStore(*fixture.engine);
  EXPECT_TRUE(fixture.host.diagnostics.empty());
}

// A header that the memo operations cannot have written: the file counts as
// missing, and is not touched until the next save.
struct DamagedHeaderCase {
  const char* name;
  uint32_t countA;
  uint32_t countB;
  uint32_t index;
  const char* fault;
};

class DamagedHeader : public ::testing::TestWithParam<DamagedHeaderCase> {};

TEST_P(DamagedHeader, CountsAsNoSaveFile) {
  const DamagedHeaderCase& test = GetParam();
  EngineFixture fixture;
  std::array<uint8_t, MemoStoreSize> save;
  save.fill(0x33);
  // The block number is never checked; only the counts and the index decide.
  WriteLe32(&save[0], 9);
  WriteLe32(&save[4], test.countA);
  WriteLe32(&save[8], test.countB);
  WriteLe32(&save[12], test.index);
  fixture.host.saveData = save;
  fixture.Start(std::vector<uint8_t>{OpStop});

  ExpectEmptyStore(*fixture.engine);
  ASSERT_EQ(fixture.host.diagnostics.size(), 1u);
  EXPECT_EQ(fixture.host.diagnostics[0],
            std::string("save file /tmp/ユーザー情報.ico: its memo header is damaged (") + test.fault +
                "); the memo store starts empty and the file is left as it is until the next save");
  EXPECT_EQ(fixture.host.saveWrites, 0);
  // The file's bytes are unchanged, so a rejected save can still be read if it is restored by
  // hand.
  EXPECT_EQ((*fixture.host.saveData)[4 + 4], save[8]);
}

INSTANTIATE_TEST_SUITE_P(
    LoadMemos, DamagedHeader,
    ::testing::Values(DamagedHeaderCase{"CountAAboveFour", 5, 0, 3, "MemoCountA 5, above 4"},
                      DamagedHeaderCase{"CountBAboveFour", 0, 9, 0, "MemoCountB 9, above 4"},
                      DamagedHeaderCase{"IndexAboveSeven", 0, 0, 8, "MemoIndex 8, above 7"},
                      DamagedHeaderCase{"IndexAllBitsSet", 0, 0, 0xFFFFFFFF, "MemoIndex 4294967295, above 7"},
                      DamagedHeaderCase{"IndexAwayFromItsPagesCount", 1, 0, 3,
                                        "MemoIndex 3 does not follow its page's count 1"},
                      DamagedHeaderCase{"IndexOnBAwayFromItsCount", 4, 4, 4,
                                        "MemoIndex 4 does not follow its page's count 4"}),
    [](const auto& param) { return std::string(param.param.name); });

// Headers the memo operations do write are taken as they stand.
TEST(LoadMemos, TakesEveryHeaderTheMemoOperationsCanWrite) {
  Memos memos;
  EngineFixture restarted;
  restarted.Start(std::vector<uint8_t>{OpStop});
  // Covers all 50 pairs of counts and pages; SelectMemoPage supplies the only index each can have.
  for (uint32_t countA = 0; countA <= 4; ++countA) {
    for (uint32_t countB = 0; countB <= 4; ++countB) {
      for (MemoPage page : {MemoPage::A, MemoPage::B}) {
        memos.SetRegisters(countA, countB, 0);
        SelectMemoPage(memos.E(), page);
        SaveMemos(memos.E());
        restarted.host.saveData = memos.host.saveData;
        // LoadMemos is called directly, so one restarted engine can load many headers in turn.
        LoadMemos(*restarted.engine);
        EXPECT_EQ(restarted.engine->MemoCountA, countA);
        EXPECT_EQ(restarted.engine->MemoCountB, countB);
        EXPECT_EQ(restarted.engine->MemoIndex, memos.E().MemoIndex);
      }
    }
  }
  EXPECT_TRUE(restarted.host.diagnostics.empty());
}

}  // namespace
}  // namespace washi
