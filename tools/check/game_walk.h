#pragma once

// Plays a game along every path a reader can take: from each page, every
// choice, a click where a click goes on, the wait where the page goes on by
// itself, and each pick, delete and page switch of a memo page. Equal states
// (state_hash.h) are merged, so the walk ends; each state keeps the move that
// first reached it, so the way to any state can be replayed exactly, turn by
// turn, as `washi render` would play it.
//
// The engine is the player's, stepped as `washi render` steps it (one
// StepFrame a turn, the tick 16 ms on after each), only without a frame
// buffer: nothing is drawn, everything else happens.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "tools/check/block_script.h"
#include "tools/check/check_findings.h"
#include "tools/check/check_host.h"

namespace washi::check {

// The tick and turn length of `washi render` without options, so that a
// path replays there as it was walked here.
inline constexpr uint32_t WalkStartTick = 1000;
inline constexpr uint32_t WalkFrameMs = 16;
inline constexpr uint32_t DefaultMaxStates = 20000;

enum class StateKind : uint8_t {
  Waiting,  // the page waits for the reader or its clock
  Ending,   // the scene's end: a still or halted page
  Stopped,  // an error stopped the scene (reported where it happened)
};

struct WalkState {
  int32_t parent = -1;
  Move move;
  int32_t start = 0;  // the index in GameWalk::starts
  uint32_t depth = 0;
  uint16_t block = 0;
  Position pageStart = NoPosition;
  Position pageStop = NoPosition;  // where the page's run stopped
  uint8_t mode = ModeNormal;
  StateKind kind = StateKind::Waiting;
  bool expanded = false;
  std::vector<int32_t> next;  // the states each move leads to (self included)
};

// How the game was started: from no save file, or from one a path wrote
// (the reader closed the game after that path and opened it again).
struct WalkStart {
  std::optional<std::vector<uint8_t>> save;
  int32_t writtenAt = -1;  // the state whose step wrote the save
  uint32_t savedBlock = 0;
};

struct WalkOptions {
  uint32_t maxStates = DefaultMaxStates;
  // The quick walk: only the first move of each page (the first choice, a
  // click, else the wait), and only from no save file.
  bool firstMoveOnly = false;
};

class GameWalk {
 public:
  // `gameDir` ends in '/'.
  GameWalk(const std::string& gameDir, const WalkOptions& options);
  ~GameWalk();
  GameWalk(const GameWalk&) = delete;
  GameWalk& operator=(const GameWalk&) = delete;

  void Run();

  std::vector<WalkState> states;
  std::vector<WalkStart> starts;
  std::vector<Finding> findings;
  bool exhaustive = true;
  Coverage coverage;
  std::set<uint8_t> playedTracks;
  // Every block read, by number; a block that could not be read is absent.
  std::map<uint16_t, std::vector<uint8_t>> blocks;
  uint64_t turns = 0;

  // The moves from the first turn of the state's start to `state`.
  std::vector<Move> PathTo(int32_t state) const;

 private:
  struct Pending {
    int32_t state;
    Move move;
  };

  void Begin(int32_t start);
  bool Turn(const Move& move, std::string* failure);
  void StandAt(int32_t state);
  void StandAtKept(int32_t state);
  void Keep(int32_t state, size_t moves);
  void Expand(int32_t state);
  std::vector<Move> MovesHere();
  std::string GroupText(uint8_t group);
  int32_t Take(int32_t from, int32_t start, const Move& move);
  void LookAtPage(int32_t state, const RunCounts& counts);
  void AddFinding(Severity severity, FindingKind kind, const std::string& key, std::string text,
                  int32_t state, std::optional<Move> then = std::nullopt);
  Position RunStartFor(const Move& move) const;

  WalkOptions options_;
  CheckHost host_;
  std::string gameDir_;
  std::unique_ptr<Engine> engine_;
  // Each start's engine as InitEngine left it: a fresh engine costs its
  // paper texture, which the walk never draws, so later runs of a start copy
  // this one instead.
  std::vector<std::unique_ptr<Engine>> started_;
  int32_t live_ = -1;  // the state the engine stands in; -1 none
  // The engine at each state whose moves wait their turn (a few dozen
  // kilobytes: see KeepEngine), with the clock and pointer, so that a move
  // costs a copy rather than a replay of the state's way.
  struct Kept {
    std::vector<uint8_t> engine;
    uint32_t tick = 0;
    int16_t x = 0, y = 0;
    size_t movesLeft = 0;
  };
  std::unordered_map<int32_t, Kept> kept_;
  uint32_t tick_ = 0;
  int16_t x_ = 0, y_ = 0;
  std::unordered_map<uint64_t, int32_t> seen_;
  std::deque<Pending> pending_;  // breadth first: each way found is a shortest one
  std::set<std::string> reported_;
  std::map<uint32_t, int32_t> saveStarts_;                          // by the block the save names
  std::map<uint16_t, std::map<uint32_t, std::string>> glyphTexts_;  // from the legends, by block
};

}  // namespace washi::check
