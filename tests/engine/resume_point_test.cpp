// The resume point: going on from one gives the frames of never having
// stopped; it stands only on the blocks it names, refuses a game that has
// changed under it, and its reader refuses every damaged or impossible file.

#include "engine/resume_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine_fixture.h"
#include "format/byte_order.h"
#include "format/checksums.h"
#include "format/opcodes.h"
#include "format/picture_record.h"
#include "format/resume_file.h"

namespace washi {
namespace {

using testing::EngineFixture;

// Builds a picture with alternating 4-row bands of palette indices 1 and 2, where index 2 holds
// half the ink value (ink >> 1). At height 40 this gives 10 bands: rows 0 to 3 use index 1, rows 4
// to 7 use index 2, and so on. The rows are encoded by EncodePictureRuns.
PictureSpec Bands(int16_t width, int16_t height, uint16_t ink) {
  PictureSpec picture;
  picture.Width = width;
  picture.Height = height;
  picture.Palette[1] = ink;
  picture.Palette[2] = static_cast<uint16_t>(ink >> 1);
  std::vector<uint8_t> indices;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) indices.push_back(static_cast<uint8_t>(1 + (y / 4) % 2));
  }
  picture.Runs = EncodePictureRuns(indices);
  return picture;
}

// Block 0 puts a picture on layer 3, which keeps it across blocks, and one
// on layer 0, then goes on into block 1. Block 1 fades two pictures in over
// the first, loops a track and waits on a timed page, then a click page of
// three choices.
std::vector<uint8_t> FirstBlock() {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  writer.Jump(start);
  const auto glyph = writer.Glyph(SolidGlyph(20, 18, 20, 12));
  const auto corner = writer.Picture(Bands(60, 40, 0x7C00));
  const auto wide = writer.Picture(Bands(200, 60, 0x001F));
  writer.Bind(start);
  // The last argument is the layer. "corner" goes on layer 3, which lasts across blocks, and
  // "wide" goes on layer 0.
  writer.ShowPicture(corner, 560, 300, 16, 3);
  writer.ShowPicture(wide, 100, 40, 32, 0);
  for (int i = 0; i < 4; ++i) writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
  writer.Op(OpStop);
  // The block change comes after the stop, so block 1 is entered only once the first page is
  // clicked, which MoveAt does on turn 3.
  writer.ChangeBlock(1);
  return writer.Finish();
}

// The ink parameter lets a test build a block 1 that differs by a single colour value (0x03E1
// against 0x03E0), so that CheckResumePoint has a change to catch.
std::vector<uint8_t> SecondBlock(uint16_t ink = 0x03E0) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  const auto choice = writer.NewLabel();
  writer.Jump(start);
  const auto glyph = writer.Glyph(SolidGlyph(22, 20, 22, 9));
  const auto tall = writer.Picture(Bands(80, 160, ink));
  const auto small = writer.Picture(Bands(40, 40, 0x4210));
  writer.Bind(start);
  writer.LayerLimit(200);
  writer.ShowPicture(tall, 300, 60, 8, 1);
  writer.ShowPicture(small, 20, 200, 4, 2);
  // The looping track 7 started here is what TheClockIsHeldAndTheTrackStartsAgain later expects to
  // find in the point and to hear restarted.
  writer.LoopTrack(7);
  // The timed page waits 300, shows six centred glyphs and stops. Normal mode then brings a third
  // picture and three choices, each of two glyphs. All three choices lead to the same label, whose
  // page is one right-aligned glyph.
  writer.Op(OpModeTimed);
  writer.Wait(300);
  for (int i = 0; i < 6; ++i) writer.GlyphRef(glyph);
  writer.Op(OpAlignCentre);
  writer.Op(OpStop);
  writer.Op(OpModeNormal);
  writer.ShowPicture(small, 420, 220, 16, 1);
  for (int group = 1; group <= 3; ++group) {
    writer.Choice(choice);
    writer.GlyphRef(glyph);
    writer.GlyphRef(glyph);
    writer.Op(OpAlignLeft);
  }
  writer.Op(OpStop);
  writer.Bind(choice);
  writer.GlyphRef(glyph);
  writer.Op(OpAlignRight);
  writer.Op(OpStop);
  return writer.Finish();
}

// The reader's moves after the start: the same for every engine.
struct Move {
  // A buttons value of 2 is what these moves use as a click. The other turns send 0.
  int16_t x = 0, y = 0;
  uint8_t buttons = 0;
};

// Every input depends only on the turn number, so a whole run and a resumed run receive identical
// moves. Turns not listed move the pointer across the page without a click. For example, turn 10
// gives (70 % 640, 30 % 352), which is (70, 30).
Move MoveAt(int turn) {
  if (turn == 3) return {10, 10, 2};  // on to block 1
  if (turn == 40) return {150, 120, 0};
  if (turn == 42) return {156, 117, 2};  // the first choice, once it is there
  return {static_cast<int16_t>(turn * 7 % 640), static_cast<int16_t>(turn * 3 % 352), 0};
}

struct Game : EngineFixture {
  Game() {
    // Block 1 is given to the host before Start, so that the ChangeBlock(1) at the end of block 0
    // can load it.
    host.AddBlock(1, SecondBlock());
    Start(FirstBlock());
  }
  void Turn(int turn) {
    const Move move = MoveAt(turn);
    Step(move.x, move.y, move.buttons);
  }
};

// Starts a second engine from what `point` holds, in a file and back.
std::unique_ptr<Game> ResumedGame(const ResumePoint& taken, uint32_t previousTick) {
  // The new game has already started on block 0. Its state is replaced by the point after the
  // point has been through encoding and decoding, so the file round trip is tested on every
  // resume. An empty fault string means the decoder accepted the file.
  auto game = std::make_unique<Game>();
  ResumePoint point;
  const std::string fault = DecodeResumePoint(EncodeResumePoint(taken), point);
  EXPECT_EQ(fault, "");
  RestoreResumePoint(*game->engine, point, previousTick);
  return game;
}

TEST(ResumePoint, GoingOnFromAPointGivesTheFramesOfNeverHavingStopped) {
  // Before any turn; on the first page mid-fade; just after the block
  // change; on the timed page; after it timed out; on the choices; after one.
  for (const int k : {0, 1, 2, 4, 7, 25, 41, 43, 50}) {
    SCOPED_TRACE("a point after turn " + std::to_string(k));
    Game whole;
    for (int turn = 0; turn < k; ++turn) whole.Turn(turn);
    // The resumed run's clock stands elsewhere, as a later start's would.
    const uint32_t resumedTick = whole.tick + 250000;
    // A point taken before any turn passes 0 as the previous tick. Any other point passes a tick
    // 16 below the one the resumed run's first turn will use.
    auto resumed = ResumedGame(TakeResumePoint(*whole.engine), k == 0 ? 0 : resumedTick - 16);
    resumed->tick = resumedTick;
    // Both engines take the same remaining turns up to 69, and their frames must match after every
    // single turn.
    for (int turn = k; turn < 70; ++turn) {
      whole.Turn(turn);
      resumed->Turn(turn);
      ASSERT_EQ(whole.frame, resumed->frame) << "turn " << turn;
    }
    ResumePoint wholeEnd = TakeResumePoint(*whole.engine);
    ResumePoint resumedEnd = TakeResumePoint(*resumed->engine);
    // Apart from the clock, the two end states must encode to identical bytes. The resumed
    // LastTick is exactly 250000 ahead, so it is copied over before the final comparison.
    EXPECT_EQ(resumedEnd.Engine.LastTick, wholeEnd.Engine.LastTick + 250000);
    resumedEnd.Engine.LastTick = wholeEnd.Engine.LastTick;
    EXPECT_EQ(EncodeResumePoint(wholeEnd), EncodeResumePoint(resumedEnd));
  }
}

TEST(ResumePoint, TheClockIsHeldAndTheTrackStartsAgain) {
  Game whole;
  for (int turn = 0; turn < 10; ++turn) whole.Turn(turn);
  const ResumePoint point = TakeResumePoint(*whole.engine);
  EXPECT_EQ(point.Engine.TrackMode, TrackLooping);
  EXPECT_EQ(point.Engine.TrackNumber, 7);

  Game resumed;
  // The track log is cleared so that only what the restore asks for is seen.
  resumed.host.tracks.clear();
  // The restore keeps the point's elapsed milliseconds, takes the given 50000 as LastTick, and
  // asks the host to loop track 7 again.
  RestoreResumePoint(*resumed.engine, point, 50000);
  EXPECT_EQ(resumed.engine->ElapsedMs, whole.engine->ElapsedMs);
  EXPECT_EQ(resumed.engine->LastTick, 50000u);
  ASSERT_EQ(resumed.host.tracks.size(), 1u);
  EXPECT_EQ(resumed.host.tracks[0], std::make_pair(std::string("loop"), 7));

  // A point without a track silences the one the engine had.
  Game early;
  // A game that has taken no turn has started no track. Restoring its point asks the host to play
  // 0 and sets LastTick to 0.
  const ResumePoint silent = TakeResumePoint(*early.engine);
  RestoreResumePoint(*resumed.engine, silent, 0);
  EXPECT_EQ(resumed.host.tracks.back(), std::make_pair(std::string("play"), 0));
  EXPECT_EQ(resumed.engine->LastTick, 0u) << "a point before the first turn starts the clock afresh";
}

TEST(ResumePoint, APointStandsOnTheBlockAndOnThoseOfThePicturesInUse) {
  Game whole;
  for (int turn = 0; turn < 8; ++turn) whole.Turn(turn);
  const ResumePoint point = TakeResumePoint(*whole.engine);
  EXPECT_EQ(point.Block.Block, 1);
  // Layer 3 shows block 0's picture; layers 1 and 2 block 1's; layer 0 was
  // reset by the block change, its slots are no longer drawn.
  int fromBlock0 = 0, fromBlock1 = 0, none = 0;
  for (const PictureSource& source : point.Pictures) {
    if (source.Record == NoPosition) {
      ++none;
    } else {
      (source.Block.Block == 0 ? fromBlock0 : fromBlock1) += 1;
    }
  }
  EXPECT_EQ(fromBlock0, 1);
  EXPECT_EQ(fromBlock1, 2);
  EXPECT_EQ(none, 5);

  struct Case {
    const char* what;
    std::function<void(MemoryHost&)> change;
    const char* says;  // empty: still usable
  };
  const std::vector<Case> cases = {
      {"the game as it was", [](MemoryHost&) {}, ""},
      {"a block it does not stand on changed", [](MemoryHost& host) { host.AddBlock(2, {OpStop}); }, ""},
      {"the page's block changed",
       [](MemoryHost& host) { host.AddBlock(1, SecondBlock(0x03E1)); }, "block 1 has changed"},
      {"the page's block grew by a byte",
       [](MemoryHost& host) {
         // The block is the same except for one extra OpStop at the end, which must also count as
         // a change.
         std::vector<uint8_t> longer = SecondBlock();
         longer.push_back(OpStop);
         host.AddBlock(1, longer);
       },
       "block 1 has changed"},
      {"the block of layer 3's picture changed",
       [](MemoryHost& host) {
         // Flipping the lowest bit of block 0's last byte changes the block that layer 3's picture
         // comes from. The page itself is in block 1.
         std::vector<uint8_t> changed = FirstBlock();
         changed.back() ^= 1;
         host.AddBlock(0, changed);
       },
       "block 0 has changed"},
      {"the block of layer 3's picture is gone", [](MemoryHost& host) { host.blocks.erase(0); },
       "block 0 cannot be read"},
  };
  // Each case uses a fresh game, stepped once, whose host is then changed. The old point is
  // checked against that host.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Game other;
    other.Turn(0);
    test.change(other.host);
    const std::string reason = CheckResumePoint(other.host, point);
    // An empty expected text means the point must still be accepted.
    if (*test.says == '\0') {
      EXPECT_EQ(reason, "");
      continue;
    }
    EXPECT_NE(reason.find(test.says), std::string::npos) << reason;
    EXPECT_NE(reason.find("another version of the game"), std::string::npos) << reason;
    // Refused before anything changed: the engine plays on as it was.
    const std::vector<uint8_t> before = EncodeResumePoint(TakeResumePoint(*other.engine));
    const std::vector<uint8_t> frameBefore = other.frame;
    EXPECT_THROW(RestoreResumePoint(*other.engine, point, 0), EngineError);
    EXPECT_EQ(EncodeResumePoint(TakeResumePoint(*other.engine)), before);
    // After one more turn, the refused game must draw the same frame as a game that never saw the
    // point.
    other.Turn(1);
    Game untouched;
    untouched.Turn(0);
    untouched.Turn(1);
    EXPECT_EQ(other.frame, untouched.frame);
  }
}

TEST(ResumePoint, TheMemoStoreInMemoryComesBackWithoutTheSaveFile) {
  Game whole;
  whole.Turn(0);
  // Every store byte gets the low byte of i × 13, so a wrongly placed or missing byte shows.
  for (uint32_t i = 0; i < MemoStoreSize; ++i) whole.engine->Memory.MemoStore[i] = static_cast<uint8_t>(i * 13);
  whole.engine->MemoCountA = 2;
  whole.engine->MemoIndex = 2;
  const ResumePoint point = TakeResumePoint(*whole.engine);
  Game resumed;
  // The save write count is read before the restore and must be unchanged after it: the memo store
  // comes back from the point alone.
  const int savesBefore = resumed.host.saveWrites;
  RestoreResumePoint(*resumed.engine, point, 0);
  EXPECT_TRUE(std::equal(std::begin(point.MemoStore), std::end(point.MemoStore), resumed.engine->Memory.MemoStore));
  EXPECT_EQ(resumed.engine->MemoCountA, 2u);
  EXPECT_EQ(resumed.host.saveWrites, savesBefore);
}

// Encodes a point taken after 12 turns, which is past the block change and the click on block 0's
// page.
std::vector<uint8_t> SomeFile() {
  Game whole;
  for (int turn = 0; turn < 12; ++turn) whole.Turn(turn);
  return EncodeResumePoint(TakeResumePoint(*whole.engine));
}

TEST(ResumePointReader, EveryCutAndEveryDamagedByteIsRefused) {
  const std::vector<uint8_t> file = SomeFile();
  ResumePoint point;
  ASSERT_EQ(DecodeResumePoint(file, point), "");
  // Every strict prefix of the file, from empty up to one byte short, must be refused.
  for (size_t length = 0; length < file.size(); ++length) {
    const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    ASSERT_NE(DecodeResumePoint(cut, point), "") << "cut to " << length << " bytes";
  }
  // Every seventh byte gets one bit flipped, at bit position at % 8. For example, byte 14 is XORed
  // with 0x40.
  for (size_t at = 0; at < file.size(); at += 7) {
    std::vector<uint8_t> damaged = file;
    damaged[at] ^= static_cast<uint8_t>(1u << (at % 8));
    ASSERT_NE(DecodeResumePoint(damaged, point), "") << "byte " << at << " changed";
  }
  // One extra zero byte is refused with a message that counts the spare bytes.
  std::vector<uint8_t> longer = file;
  longer.push_back(0);
  EXPECT_EQ(DecodeResumePoint(longer, point), "has 1 bytes after its end");
}

TEST(ResumePointReader, SaysWhatIsWrongWithAFile) {
  const std::vector<uint8_t> file = SomeFile();
  // The payload is everything after the ResumeFileHeaderSize header bytes.
  const std::span<const uint8_t> payload(file.data() + ResumeFileHeaderSize, file.size() - ResumeFileHeaderSize);
  // The format version is a little-endian 32-bit value at header byte 8. Only that value is
  // rewritten.
  auto withVersion = [&](uint32_t version) {
    std::vector<uint8_t> changed = file;
    WriteLe32(&changed[8], version);
    return changed;
  };
  // The payloads that are one byte short and one byte long are sealed into otherwise well-formed
  // files, so only the payload length check can refuse them.
  std::vector<uint8_t> shortPayload(payload.begin(), payload.end() - 1);
  std::vector<uint8_t> longPayload(payload.begin(), payload.end());
  longPayload.push_back(0);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, "is not a resume point"},
      {"a save file", std::vector<uint8_t>(16384, 0), "is not a resume point"},
      {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "is not a resume point"},
      {"half the magic", {0x89, 'W', 'R'}, "is cut short"},
      {"the header cut", std::vector<uint8_t>(file.begin(), file.begin() + 14), "is cut short"},
      {"the payload cut", std::vector<uint8_t>(file.begin(), file.end() - 100), "is cut short"},
      {"a newer format", withVersion(2), "was written by a newer washi (format version 2)"},
      {"no format version", withVersion(0), "has an unknown format version 0"},
      {"a payload changed", [&] {
         // Flipping bit 0x10 in payload byte 40 leaves the header and length intact. The reader
         // must report this as damage.
         std::vector<uint8_t> changed = file;
         changed[ResumeFileHeaderSize + 40] ^= 0x10;
         return changed;
       }(), "has been damaged"},
      {"a payload too short for its version", SealResumeFile(shortPayload), "holds too few bytes"},
      {"a payload too long for its version", SealResumeFile(longPayload), "holds 1 bytes more"},
  };
  for (const Case& test : cases) {
    ResumePoint point;
    const std::string reason = DecodeResumePoint(test.file, point);
    EXPECT_NE(reason.find(test.says), std::string::npos) << test.what << ": " << reason;
  }
}

TEST(ResumePointReader, RefusesStatesThePlayerCannotBeIn) {
  Game whole;
  for (int turn = 0; turn < 12; ++turn) whole.Turn(turn);
  const ResumePoint taken = TakeResumePoint(*whole.engine);
  struct Case {
    const char* what;
    std::function<void(ResumePoint&)> change;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"an engine mode past the last", [](ResumePoint& p) { p.Engine.EngineMode = 5; }, "EngineMode 5"},
      {"an alignment past the last", [](ResumePoint& p) { p.Engine.AlignMode = 9; }, "AlignMode 9"},
      {"a layout count past the list", [](ResumePoint& p) { p.Engine.ItemCount = 256; }, "ItemCount 256"},
      {"a negative layout count", [](ResumePoint& p) { p.Engine.ItemCount = -1; }, "ItemCount -1"},
      {"a ruby list past its end", [](ResumePoint& p) { p.Engine.RubyTextCount = 33; }, "RubyTextCount 33"},
      {"a layout item of no kind", [](ResumePoint& p) { p.Engine.LayoutList[200].Kind = 4; }, "layout item 200"},
      {"memo counts out of step",
       [](ResumePoint& p) {
         p.Engine.MemoCountA = 1;
         p.Engine.MemoIndex = 3;
       },
       "memo registers"},
      {"a memo index past the store", [](ResumePoint& p) { p.Engine.MemoIndex = 8; }, "memo registers"},
      {"a track mode past the last", [](ResumePoint& p) { p.Engine.TrackMode = 3; }, "track mode 3"},
      {"a layer naming slot 8", [](ResumePoint& p) { p.Render.Layers[2].PrevSlot = 8; }, "names slot 8"},
      {"a picture outside the buffer",
       [](ResumePoint& p) { p.Pictures[7].Record = BlockBufferSize; }, "outside the block buffer"},
      {"a picture in use without a record",
       [](ResumePoint& p) {
         for (PictureSource& source : p.Pictures) source.Record = NoPosition;
       },
       "without a picture record"},
      {"a block longer than the buffer", [](ResumePoint& p) { p.Block.Length = BlockBufferSize + 1; },
       "more than the block buffer holds"},
  };
  // Each changed point is encoded without complaint and refused only when decoded. Every refusal
  // must carry the general phrase and also name the field or value that is wrong.
  for (const Case& test : cases) {
    ResumePoint changed = taken;
    test.change(changed);
    ResumePoint point;
    const std::string reason = DecodeResumePoint(EncodeResumePoint(changed), point);
    EXPECT_NE(reason.find("a state the player cannot have been in"), std::string::npos) << test.what;
    EXPECT_NE(reason.find(test.says), std::string::npos) << test.what << ": " << reason;
  }
}

}  // namespace
}  // namespace washi
