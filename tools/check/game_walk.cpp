/*
 * Explores a game breadth first as a graph of engine states. Each state is reached from its parent
 * by one Move, and states are identified by a hash of the engine. Each new waiting state is
 * expanded into the moves its page offers, and those moves are queued in pending_. To take a move,
 * the engine is set back to the parent, either from a kept snapshot or by replaying the path from
 * that start's fresh engine. One turn is then taken, and coverage, host notes, findings and the
 * graph edge are recorded. A turn that writes a save can add a start that resumes from it.
 */
#include "tools/check/game_walk.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/engine_error.h"
#include "engine/page_buttons.h"
#include "engine/page_groups.h"
#include "engine/page_targets.h"
#include "files/utf8_path.h"
#include "format/byte_order.h"
#include "format/glyph_record.h"
#include "renderer/scene_memory.h"
#include "tools/check/kept_engine.h"
#include "tools/check/state_hash.h"

namespace washi::check {

namespace {

// StopRun only has meaning inside a run, which clears it first: a value no
// run leaves tells whether the turn ran the script.
constexpr int16_t NoRunYet = 0x2A2A;

// A failed turn leaves the engine part way through a run; such states are
// kept apart from the waiting ones they might hash equal to.
constexpr uint64_t StoppedStateSalt = 0x9E3779B97F4A7C15ull;

// The path is relative to the game folder; Take checks it under gameDir_ and quotes it in the
// finding.
std::string TrackFile(uint8_t track) {
  return "CD/Track" + std::to_string(track) + ".wav";
}

}  // namespace

GameWalk::GameWalk(const std::string& gameDir, const WalkOptions& options)
    : options_(options), host_(gameDir), gameDir_(host_.ExeDir()) {
  // Start 0 is the reader's first start, with no save file.
  starts.push_back(WalkStart{});
}

GameWalk::~GameWalk() = default;

std::vector<Move> GameWalk::PathTo(int32_t state) const {
  std::vector<Move> path;
  // The parent links end at a start's root, whose parent is -1, so the path begins with that
  // root's Start move.
  for (int32_t at = state; at >= 0; at = states[at].parent) path.push_back(states[at].move);
  std::reverse(path.begin(), path.end());
  return path;
}

void GameWalk::Begin(int32_t start) {
  // After Begin no state is live until a path is replayed or a turn is taken.
  live_ = -1;
  tick_ = WalkStartTick;
  x_ = 0;
  y_ = 0;
  // The save must be in place before InitEngine, so the start's engine begins from that start's
  // save.
  host_.startSave = starts[start].save;
  if (started_.size() <= static_cast<size_t>(start)) started_.resize(start + 1);
  // Each start's engine is set up once and then copied into the working engine on every later
  // Begin, so replaying a path never repeats the setup.
  if (!started_[start]) {
    auto fresh = std::make_unique<Engine>(host_);
    // Without a frame buffer nothing is drawn; every register moves as in
    // the player.
    InitEngine(*fresh, nullptr, +1);
    started_[start] = std::move(fresh);
  }
  if (!engine_) engine_ = std::make_unique<Engine>(host_);
  CopyEngine(*started_[start], *engine_);
}

bool GameWalk::Turn(const Move& move, std::string* failure) {
  uint8_t buttons = ButtonNone;
  if (move.kind == Move::Click) {
    x_ = move.x;
    y_ = move.y;
    buttons = ButtonLeft;
  } else if (move.kind == Move::Wait) {
    // A wait only moves the clock; the pointer stays at the last click and no button is pressed.
    tick_ += move.waitMs;
  }
  host_.notes.Clear();
  // Set to a value no run leaves, so Take can tell afterwards whether StepFrame ran the script.
  engine_->StopRun = NoRunYet;
  ++turns;
  bool ok = true;
  try {
    StepFrame(*engine_, x_, y_, buttons, tick_);
  } catch (const EngineError& error) {
    if (failure) *failure = error.what();
    ok = false;
  }
  // The clock advances one frame after every step, so turns are WalkFrameMs apart even without a
  // wait.
  tick_ += WalkFrameMs;
  return ok;
}

void GameWalk::StandAt(int32_t state) {
  if (live_ == state) return;
  Begin(states[state].start);
  // Replays every move from the start's root, Start included. Failures are ignored here, since
  // they were reported when the path was first taken.
  for (const Move& move : PathTo(state)) Turn(move, nullptr);
  live_ = state;
}

void GameWalk::Keep(int32_t state, size_t moves) {
  // The snapshot, clock and pointer are kept together with a count of the parent's queued moves,
  // so the snapshot can be freed after its last move is taken.
  Kept& kept = kept_[state];
  kept.engine = KeepEngine(*engine_);
  kept.tick = tick_;
  kept.x = x_;
  kept.y = y_;
  kept.movesLeft = moves;
}

void GameWalk::StandAtKept(int32_t state) {
  const auto found = kept_.find(state);
  if (live_ != state) {
    if (found != kept_.end()) {
      RestoreEngine(found->second.engine, blocks, *engine_);
      tick_ = found->second.tick;
      x_ = found->second.x;
      y_ = found->second.y;
      live_ = state;
    } else {
      StandAt(state);
    }
  }
  // Each call for a kept state uses up one of its queued moves, even when the engine already stood
  // there; a page with three moves is dropped after the third.
  if (found != kept_.end() && --found->second.movesLeft == 0) kept_.erase(found);
}

// Gives where the script resumes on this move, so coverage can follow the run. A Start runs from
// the block's base and a Wait from the script position. For a click it depends on the mode: the
// label table entry when choices are open and a label group is clicked, the click target when
// timed, a label or the page start in memo mode. NoPosition in other modes tells Take not to cover
// the run.
Position GameWalk::RunStartFor(const Move& move) const {
  const Engine& engine = *engine_;
  if (move.kind == Move::Start) return BlockBase;
  if (move.kind == Move::Wait) return engine.ScriptPos;
  switch (engine.EngineMode) {
    case ModeNormal:
      return engine.ChoicesOpen && IsLabelGroup(move.group) ? engine.LabelTable[move.group]
                                                            : engine.ScriptPos;
    case ModeTimed:
      return engine.ClickTarget;
    case ModeMemo:
      return IsLabelGroup(move.group) ? engine.LabelTable[move.group] : engine.PageStart;
    default:
      return NoPosition;
  }
}

std::string GameWalk::GroupText(uint8_t group) {
  const Engine& engine = *engine_;
  // Glyph texts from a block's legend are read once and cached by block number. A block not in
  // blocks gets an empty map, and so no text.
  auto legend = glyphTexts_.find(engine.LoadedBlock);
  if (legend == glyphTexts_.end()) {
    std::map<uint32_t, std::string> texts;
    if (const auto block = blocks.find(engine.LoadedBlock); block != blocks.end()) {
      for (const LegendEntry& entry : ReadLegend(block->second)) {
        if (entry.Tag == LegendGlyph) texts[entry.Offset] = entry.Text;
      }
    }
    legend = glyphTexts_.emplace(engine.LoadedBlock, std::move(texts)).first;
  }
  std::string text;
  int characters = 0;
  // Stops at LayoutCapacity even when ItemCount claims more.
  for (int32_t i = 0; i < engine.ItemCount && i < LayoutCapacity; ++i) {
    const LayoutItem& item = engine.LayoutList[i];
    if (item.Kind != KindGlyph || item.Group != group) continue;
    const auto found = legend->second.find(item.Glyph);
    if (found == legend->second.end()) continue;
    // At most 16 characters; the 17th matching glyph adds an ellipsis instead, so 20 glyphs give
    // 16 characters and "…".
    if (++characters > 16) {
      text += "…";
      break;
    }
    text += found->second;
  }
  return text;
}

std::vector<Move> GameWalk::MovesHere() {
  const Engine& engine = *engine_;
  std::vector<Move> moves;
  auto targets = std::make_unique<PageTargets>();
  ListPageTargets(engine, *targets);
  auto click = [&](int16_t x, int16_t y, uint8_t group) {
    Move move;
    move.kind = Move::Click;
    move.x = x;
    move.y = y;
    move.group = group;
    if (group != 0) move.text = GroupText(group);
    moves.push_back(move);
  };
  auto wait = [&] {
    // The next turn adds the time since the last one; the page goes on once
    // the elapsed time passes its wait.
    const uint64_t elapsed = uint64_t{engine.ElapsedMs} + (tick_ - engine.LastTick);
    Move move;
    move.kind = Move::Wait;
    move.waitMs = engine.WaitTime >= elapsed ? static_cast<uint32_t>(engine.WaitTime - elapsed + 1) : 0;
    moves.push_back(move);
  };
  switch (engine.EngineMode) {
    case ModeNormal:
      // With choices open each target is its own move; otherwise a single click on bare paper,
      // group 0, stands for any click.
      if (engine.ChoicesOpen) {
        for (int32_t i = 0; i < targets->Count; ++i) {
          click(targets->Items[i].X, targets->Items[i].Y, targets->Items[i].Group);
        }
      } else {
        click(targets->PaperX, targets->PaperY, 0);
      }
      // A nonzero wait adds a wait move alongside the clicks.
      if (engine.WaitTime != 0) wait();
      break;
    case ModeTimed:
      // In timed mode a click is offered only when a click target is set; a wait is always
      // offered.
      if (engine.ClickTarget != NoPosition) click(targets->PaperX, targets->PaperY, 0);
      wait();
      break;
    case ModeMemo: {
      // Which glyph is kept changes no path (see state_hash.h): one pick
      // stands for all.
      bool picked = false;
      for (int32_t i = 0; i < targets->Count; ++i) {
        const PageTarget& target = targets->Items[i];
        if (target.Group >= FirstMemoStoreGroup) {
          if (picked) continue;
          picked = true;
        }
        click(target.X, target.Y, target.Group);
      }
      break;
    }
    // Any other mode offers no moves, which Expand reports as a dead end.
    default:
      break;
  }
  return moves;
}

void GameWalk::AddFinding(Severity severity, FindingKind kind, const std::string& key, std::string text,
                          int32_t state, std::optional<Move> then) {
  // The key, not the text, decides duplicates, and the first state to meet a key is the one
  // reported. A page's overflow, for example, is told once however many paths reach it.
  if (!reported_.insert(key).second) return;
  Finding finding;
  finding.severity = severity;
  finding.kind = kind;
  finding.text = std::move(text);
  finding.state = state;
  finding.then = then;
  findings.push_back(std::move(finding));
}

void GameWalk::LookAtPage(int32_t state, const RunCounts& counts) {
  const Engine& engine = *engine_;
  const std::string page =
      "block " + std::to_string(engine.LoadedBlock) + ", page at offset " + std::to_string(engine.PageStart);
  const std::string pageKey = std::to_string(engine.LoadedBlock) + ":" + std::to_string(engine.PageStart);
  // Reaching a capacity counts as overflow, since the message gives the tables as holding one less
  // than it.
  if (counts.Items >= LayoutCapacity || counts.GlyphRuns >= GlyphRunCapacity) {
    AddFinding(Severity::Error, FindingKind::TableOverflow, "full:" + pageKey,
               page + ": the page makes " + std::to_string(counts.Items) + " layout items and " +
                   std::to_string(counts.GlyphRuns) + " glyph runs; the tables hold " +
                   std::to_string(LayoutCapacity - 1) + " and " + std::to_string(GlyphRunCapacity - 1) +
                   ", so the page is drawn wrong",
               state);
  }
  const Renderer& render = engine.Render;
  for (int i = 0; i < render.RunCount; ++i) {
    const GlyphRun& run = render.GlyphRunList[i];
    // The run names the ink part, three bytes into the record.
    const uint8_t* header =
        SceneBytes(engine.Memory, run.Bitmap - GlyphBytesPerRowByte, GlyphRecordHeaderBytes);
    if (header == nullptr) continue;
    // The right edge is X plus twice the bytes-per-row value; the bottom is Y plus half the
    // vertical offset plus the row count.
    const uint32_t right = uint32_t{run.X} + 2u * header[GlyphBytesPerRowByte];
    const uint32_t bottom = uint32_t{run.Y} + (header[GlyphVerticalOffsetByte] >> 1) + header[GlyphRowsByte];
    if (right > PageWidth || bottom > PageHeight) {
      AddFinding(Severity::Error, FindingKind::TextOffPage, "text:" + pageKey,
                 page + ": text at (" + std::to_string(run.X) + ", " + std::to_string(run.Y) +
                     ") reaches past the page's " + (right > PageWidth ? "right" : "bottom") + " edge",
                 state);
      // Only one off-page text finding can exist per page key, so the loop stops at the first.
      break;
    }
  }
  for (int i = 0; i < PictureLayerCount; ++i) {
    const PictureLayer& layer = render.Layers[i];
    if (!layer.Shown) continue;
    const PictureSlot& slot = render.Slots[layer.Slot];
    const int32_t right = layer.X + slot.Width;
    const int32_t bottom = layer.Y + slot.Height;
    if (right <= PageWidth && bottom <= PageHeight) continue;
    // Keyed by layer, place and size rather than by page, so one placement is told once across
    // every page that shows it.
    AddFinding(Severity::Error, FindingKind::PictureOffPage,
               "picture:" + std::to_string(i) + ":" + std::to_string(layer.X) + ":" +
                   std::to_string(layer.Y) + ":" + std::to_string(slot.Width) + "x" +
                   std::to_string(slot.Height),
               page + ": the " + std::to_string(slot.Width) + " x " + std::to_string(slot.Height) +
                   " picture on layer " + std::to_string(i) + " at (" + std::to_string(layer.X) + ", " +
                   std::to_string(layer.Y) + ") reaches past the page's " +
                   (right > PageWidth ? "right" : "bottom") + " edge",
               state);
  }
}

int32_t GameWalk::Take(int32_t from, int32_t start, const Move& move) {
  RunStart run;
  if (from >= 0) {
    run.Block = engine_->LoadedBlock;
    // Taken before the turn, since the turn moves the script position and mode this is read from.
    run.At = RunStartFor(move);
  }
  std::string failure;
  const bool ok = Turn(move, &failure);
  Engine& engine = *engine_;
  const bool ran = engine.StopRun != NoRunYet;
  // Copies every block the host has read into blocks, which coverage and legends read; bytes
  // already copied are left as they are.
  for (const auto& [number, bytes] : host_.Blocks()) {
    if (bytes && !blocks.count(number)) blocks.emplace(number, *bytes);
  }
  RunCounts counts;
  // Coverage follows the run only when the script ran and a resume point is known; the memo
  // registers after the turn go along with it.
  if (ran && run.At != NoPosition) {
    run.SavedBlock = static_cast<uint16_t>(engine.SavedBlockNumber & 0xFF);
    run.MemoCountA = engine.MemoCountA;
    run.MemoCountB = engine.MemoCountB;
    run.MemoIndex = engine.MemoIndex;
    counts = coverage.CoverRun(blocks, run);
  }
  const StepNotes notes = host_.notes;
  // A failed turn, an invalid-opcode notice or a scene stop each make the state Stopped.
  const bool stopped = !ok || !notes.messages.empty() || !notes.sceneStops.empty();

  uint64_t hash = HashEngineState(engine);
  // Salted so a stopped state never merges with a waiting state whose engine hashes the same.
  if (stopped) hash ^= StoppedStateSalt;
  int32_t id;
  bool fresh = false;
  if (const auto found = seen_.find(hash); found != seen_.end()) {
    id = found->second;
    // A hash match is not taken to mean the engine is identical, so it is not marked as standing
    // at that state.
    live_ = -1;
  } else {
    id = static_cast<int32_t>(states.size());
    WalkState state;
    state.parent = from;
    state.move = move;
    state.start = start;
    state.depth = from >= 0 ? states[from].depth + 1 : 0;
    state.block = engine.LoadedBlock;
    state.pageStart = engine.PageStart;
    state.pageStop = engine.ScriptPos;
    state.mode = engine.EngineMode;
    // Still and halted modes end the scene, but a stopped turn is Stopped whatever its mode.
    state.kind = stopped                                                             ? StateKind::Stopped
                 : engine.EngineMode == ModeStill || engine.EngineMode == ModeHalted ? StateKind::Ending
                                                                                     : StateKind::Waiting;
    states.push_back(std::move(state));
    seen_.emplace(hash, id);
    // A stopped engine is never reused as a live state, so the next move from anywhere replays its
    // path.
    live_ = stopped ? -1 : id;
    fresh = true;
  }

  // What the turn did is met on the move itself: the finding's way is the
  // way to `from` and this move.
  const std::optional<Move> then = from >= 0 ? std::optional<Move>(move) : std::nullopt;
  // Findings from a turn are placed at the parent with this move, or at the root itself for a
  // start's first turn.
  const int32_t at = from >= 0 ? from : id;
  if (!ok) {
    // Keyed by the error text, so one unreadable block is reported once however many paths enter
    // it.
    AddFinding(Severity::Error, FindingKind::UnreadableBlock, "unreadable:" + failure, failure, at, then);
  }
  for (const std::string& message : notes.messages) {
    AddFinding(Severity::Error, FindingKind::InvalidOpcode,
               "opcode:" + std::to_string(engine.LoadedBlock) + message,
               "block " + std::to_string(engine.LoadedBlock) + ": the player shows \"" + message +
                   "\" and the scene stops",
               at, then);
  }
  for (const std::string& stop : notes.sceneStops) {
    AddFinding(Severity::Error, FindingKind::DamagedData, "damaged:" + stop, stop, at, then);
  }
  for (const auto& [loops, track] : notes.tracks) {
    if (track == 0 && !loops) continue;  // play 0 only stops the music
    playedTracks.insert(track);
    std::error_code error;
    // A missing file is reported once per track number, at the first turn that plays it.
    if (!std::filesystem::is_regular_file(files::Utf8Path(gameDir_ + TrackFile(track)), error)) {
      AddFinding(Severity::Error, FindingKind::MissingTrack, "track:" + std::to_string(track),
                 "block " + std::to_string(engine.LoadedBlock) + " plays track " + std::to_string(track) +
                     " but the game has no " + TrackFile(track),
                 at, then);
    }
  }
  // Only a fresh state adds a start, so a save met again through a known state is ignored. The
  // first four bytes of the save, read little-endian, name a block, and only the first save naming
  // each block becomes a start. The quick walk never restarts.
  if (notes.saved && !options_.firstMoveOnly && fresh && host_.lastSave.size() >= 16) {
    // One restart for each block a save can name: which memos the file
    // holds changes no path (see state_hash.h).
    const uint32_t block = ReadLe32(host_.lastSave.data());
    if (!saveStarts_.count(block)) {
      saveStarts_.emplace(block, static_cast<int32_t>(starts.size()));
      starts.push_back(WalkStart{host_.lastSave, id, block});
    }
  }
  // Page checks run once per new state, and only when the turn succeeded and ran the script.
  if (ok && ran && fresh) LookAtPage(id, counts);
  return id;
}

void GameWalk::Expand(int32_t state) {
  StandAt(state);
  states[state].expanded = true;
  std::vector<Move> moves = MovesHere();
  // An empty move list on a waiting page is reported at the state itself, and nothing is queued.
  if (moves.empty()) {
    AddFinding(Severity::Error, FindingKind::DeadEnd, "dead:" + std::to_string(state),
               "block " + std::to_string(states[state].block) + ", page at offset " +
                   std::to_string(states[state].pageStart) +
                   ": a dead end: nothing on the page can be clicked and it does not go on by itself",
               state);
    return;
  }
  // The quick walk keeps only the first move, such as a menu's first choice.
  if (options_.firstMoveOnly) moves.resize(1);
  // Kept before the moves are queued, so StandAtKept finds the snapshot when each of them is
  // taken.
  Keep(state, moves.size());
  for (const Move& move : moves) pending_.push_back(Pending{state, move});
}

void GameWalk::Run() {
  for (int32_t start = 0; start < static_cast<int32_t>(starts.size()); ++start) {
    // A restart differs from the first start only in what the save file
    // holds, which only OpResumeBlock reads: a scene whose paths from the
    // first start never resume gains nothing from restarts. (A restart
    // cannot reach a place the first start could not: the memo counts it
    // reads in change only how memo listings are laid out.)
    if (start > 0 && !coverage.ResumeMet()) break;
    // The state limit is checked before each start and each queued move. Reaching it marks the
    // walk not exhaustive, which turns off the whole-walk checks.
    if (states.size() >= options_.maxStates) {
      exhaustive = false;
      return;
    }
    try {
      Begin(start);
    } catch (const EngineError& error) {
      AddFinding(Severity::Error, FindingKind::UnreadableBlock, "unreadable:" + std::string(error.what()),
                 error.what(), -1);
      return;
    }
    const size_t before = states.size();
    const int32_t root = Take(-1, start, Move{});
    // A root that hashes to a known state is not expanded again, and neither is an ending or
    // stopped root.
    if (states.size() > before && states[root].kind == StateKind::Waiting) Expand(root);
    while (!pending_.empty()) {
      if (states.size() >= options_.maxStates) {
        exhaustive = false;
        pending_.clear();
        kept_.clear();
        return;
      }
      // pending_ is first in, first out, so states are expanded breadth first and each state's
      // first parent gives a shortest path to it within its start.
      const Pending next = pending_.front();
      pending_.pop_front();
      StandAtKept(next.state);
      const size_t known = states.size();
      const int32_t child = Take(next.state, states[next.state].start, next.move);
      // The edge is recorded even when the child is a known state, which is what lets
      // FindEndlessLoops see cycles.
      states[next.state].next.push_back(child);
      if (states.size() > known && states[child].kind == StateKind::Waiting) Expand(child);
    }
  }
}

}  // namespace washi::check
