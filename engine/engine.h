#pragma once

// The scene engine's state: one plain struct with every register and table.
// A fresh Engine is the state at program load; InitEngine sets the start
// values. Nothing here allocates while a scene plays.

#include <cstdint>
#include <string>

#include "engine/host.h"
#include "format/limits.h"
#include "format/page.h"
#include "renderer/renderer.h"
#include "renderer/scene_memory.h"

namespace washi {

enum EngineModeValue : uint8_t {
  ModeNormal = 0,
  ModeStill = 1,
  ModeMemo = 2,
  ModeTimed = 3,
  ModeHalted = 4,
};

enum AlignModeValue : uint8_t {
  AlignFlow = 0,
  AlignLeft = 1,
  AlignJustify = 2,
  AlignCentre = 3,
  AlignRight = 4,
};

enum LayoutKind : uint8_t {
  KindGlyph = 0,
  KindSpace = 1,
  KindRuby = 2,
  KindMemoMarker = 3,
};

enum class MemoPage { A, B };

// Hit point given to items whose line is not laid out yet: no clamped pointer
// comes within the hit distance of it.
inline constexpr uint16_t UnplacedHit = 0xFFFF;

// A glyph is under the pointer when its Manhattan distance to the pointer is
// below this.
inline constexpr uint32_t HitDistance = 24;

// A page is laid out in one run, and no instruction branches, so a run that
// goes on this long, or enters blocks this often, is looping without a stop.
// Both limits lie far beyond any real page (a block holds at most 1310720
// instructions) and keep the pen and the group counter far from overflow.
inline constexpr uint32_t RunStepLimit = 1u << 22;
inline constexpr uint32_t RunBlockLoadLimit = 256;

inline constexpr uint8_t StartLayerAlphaLimit = 64;

struct LayoutItem {
  Position Glyph = NoPosition;
  uint8_t Kind = 0;
  uint8_t BreakFlags = 0;
  uint8_t Units = 0;
  uint16_t Width = 0;
  uint8_t Group = 0;
  uint16_t HitX = UnplacedHit;
  uint16_t HitY = UnplacedHit;
};

struct RubyGlyph {
  Position Glyph = NoPosition;
  uint16_t Width = 0;
  uint8_t Group = 0;
};

// How the last track request left the music: the resume point restarts it.
enum TrackModeValue : uint8_t {
  TrackNone = 0,     // nothing asked for, or track 0 (which only stops)
  TrackOnce = 1,     // OpPlayTrack: TrackNumber once
  TrackLooping = 2,  // OpLoopTrack: TrackNumber over and over
};

// Every register and table of the engine that a page depends on, apart from
// the bytes of scene memory: what a resume point keeps of the engine. A plain
// struct, so it can be copied out of an engine and back into one whole.
struct EngineState {
  // Script and page.
  Position ScriptPos = BlockBase;
  Position PageStart = BlockBase;
  Position ClickTarget = NoPosition;
  int32_t CurrentGroup = 0;
  int16_t ChoicesOpen = 0;  // 16-bit boolean
  uint32_t WaitTime = 0;
  uint32_t ElapsedMs = 0;
  uint32_t LastTick = 0;
  int16_t StopRun = 0;       // 16-bit boolean
  int16_t ClickPending = 0;  // 16-bit boolean
  uint8_t EngineMode = ModeNormal;
  uint8_t AlignMode = AlignFlow;
  int32_t BlockNumber = 0;
  int32_t SavedBlockNumber = 0;
  uint16_t LoadedBlock = 0;  // the block now in the buffer, for diagnostics
  uint8_t LayerAlphaLimit = 0;
  int32_t NextFade = 0;
  static_assert(LabelCount == 10, "every entry of LabelTable starts unset");
  Position LabelTable[LabelCount] = {NoPosition, NoPosition, NoPosition, NoPosition, NoPosition,
                                     NoPosition, NoPosition, NoPosition, NoPosition, NoPosition};

  // Line layout.
  static_assert(LayoutCapacity == 256, "the layout indexes LayoutList with bytes that wrap");
  LayoutItem LayoutList[LayoutCapacity] = {};
  int32_t ItemCount = 0;  // kept 0..255
  uint8_t PendingCount = 0;
  int32_t LineStart = 0;  // used modulo 256
  int32_t LineWidth = 0;
  int32_t LineHeight = 0;
  int32_t LineUnits = 0;
  int32_t GapStep = 0;
  int32_t PenX = 0;  // 1/256 pixel
  int32_t PenY = 0;
  int32_t LineLeft = 0;
  int32_t TopY = 0;
  int32_t LineLimit = 0;

  // Ruby lists.
  RubyGlyph RubyBaseList[RubyCapacity] = {};
  RubyGlyph RubyTextList[RubyCapacity] = {};
  uint32_t RubyBaseCount = 0;
  uint32_t RubyTextCount = 0;
  int32_t RubyTextWidth = 0;

  // Memo store registers (the store itself is Memory.MemoStore).
  uint32_t MemoCountA = 0;
  uint32_t MemoCountB = 0;
  uint32_t MemoIndex = 0;

  // The last track request (the host plays it; nothing here knows whether a
  // track played once has ended since).
  uint8_t TrackMode = TrackNone;
  uint8_t TrackNumber = 0;

  // The pointer the last StepFrame was given, as given: what a headless run
  // resumed from this state points at until its events move it.
  int16_t PointerX = 0;
  int16_t PointerY = 0;
};

struct Engine : EngineState {
  explicit Engine(Host& host);
  // An engine lives on the heap, in zeroed memory: its block buffer and its
  // renderer's picture slots, megabytes together, start as zero without being
  // written (see AllocateZeroed).
  static void* operator new(std::size_t bytes) { return AllocateZeroed(bytes); }
  static void operator delete(void* memory) noexcept { FreeZeroed(memory); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Host& host;
  SceneMemory Memory;
  Renderer Render{&Memory};

  // How many instructions one run may take before it counts as looping. The
  // player keeps RunStepLimit; a fuzzer, which meets a looping page in most
  // of its inputs, lowers it so that such a page costs milliseconds, not
  // seconds, and the search goes on elsewhere.
  uint32_t RunStepBudget = RunStepLimit;
};

// Start-up: attaches the frame buffer, loads the memo store and block 0.
// Throws EngineError when block 0 cannot be read.
void InitEngine(Engine& engine, uint8_t* row0, int32_t direction);

// Has the host copy block `block` into the block buffer from its first byte
// and records its length; bytes past it keep what an earlier block left.
// Throws EngineError, changing nothing, when the host cannot read the block
// (Host::ReadBlock).
void LoadBlock(Engine& engine, uint16_t block);

// Runs the script from ScriptPos to the page's stop, laying out lines after
// every instruction. Returns with ScriptPos on the instruction that would run
// next. Bad scene data halts the engine (StopOnBadSceneData); a block that
// cannot be loaded throws EngineError out of the run.
void RunScript(Engine& engine);
// One layout pass: places the pending line when it is due.
void FlowLine(Engine& engine);
void StepFrame(Engine& engine, int16_t x, int16_t y, uint8_t& buttons, uint32_t tick);
// The group StepFrame would highlight with the pointer at (x, y): that of the
// nearest glyph within reach of the clamped position, or 0.
uint8_t HoverGroupAt(const Engine& engine, int16_t x, int16_t y);

// A page at rest. A settled page (its text faded in, its pictures at their
// strength, waiting for a click) gives the same frame turn after turn; a
// caller may leave such StepFrame calls out and account for them afterwards,
// with the engine left exactly as the calls would have left it.
//
// RestSpan tells which calls after the last StepFrame would change nothing
// but the clock and the frame counter, given that the pointer stays at
// (x, y) and no button is pressed: the first `Turns` of them, and of those
// only the ones whose tick lies at most `Ms` past LastTick (later on, a timed
// page goes on by itself). {0, 0} when the very next call changes something,
// and before the first call.
struct RestSpan {
  uint32_t Turns = 0;
  uint32_t Ms = 0;
};
inline constexpr uint32_t RestUnbounded = 0xFFFFFFFF;
RestSpan RestAhead(const Engine& engine, int16_t x, int16_t y);
// Accounts for `turns` StepFrame calls that were left out within the span
// RestAhead gave (same pointer, no button), the last of them at `tick`: the
// clock moves to `tick` as those calls would have moved it, and the frame
// counter by `turns`. None of the left-out calls may have had tick 0, which
// restarts the engine's clock.
void SkipRestingTurns(Engine& engine, uint32_t turns, uint32_t tick);

// The memo operations of a click on a memo page. `glyph` names a glyph record
// in the block buffer or a memo slot; at most one slot's worth is copied.
void StoreMemo(Engine& engine, Position glyph);
void DeleteMemo(Engine& engine);
void SelectMemoPage(Engine& engine, MemoPage page);
// Writes the memo store with BlockNumber through the host. Errors of the
// write propagate; slot 0 is whole in memory afterwards either way.
void SaveMemos(Engine& engine);
// What is wrong with memo registers that the memo operations cannot have
// left (their counts and index out of step), or an empty text.
std::string MemoRegisterFault(uint32_t countA, uint32_t countB, uint32_t index);
// Reads the memo store through the host. A missing file, or one whose header
// the memo operations cannot have written, leaves the store empty (the latter
// with a diagnostic, the file untouched).
void LoadMemos(Engine& engine);

}  // namespace washi

namespace washi {

// Scene data that breaks a limit of the block format (an offset past the
// buffer, a tenth label, an overlong ruby list, ...) stops the scene cleanly:
// the engine halts as after OpHalt and the host gets a diagnostic naming the
// block and the offset. The same policy everywhere, so a damaged block can
// stop a scene but never read or write outside a table.
void StopOnBadSceneData(Engine& engine, Position at, const std::string& what);
// Where `at` lies, as the author can find it: the memo store's offset, or the
// block (and its file where the host names one) and the offset.
std::string SceneDataPlace(const Engine& engine, Position at);

}  // namespace washi
