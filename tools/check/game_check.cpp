/*
 * Checks a game folder by running the path walk and then adding what only the finished walk can
 * tell. In a full walk that reached everything, these are shipped blocks, labels, pictures and
 * tracks no path used, plus endless loops. In quick mode it is instead the shipped blocks that no
 * other block names. Findings are sorted errors first, then by kind, and a summary counts pages,
 * endings, states and moves. The way to a finding is rebuilt from the walk's parent links, one run
 * per start, following each restart back to the state whose save created it. WayText prints that
 * way as one line and EventsFiles as replay scripts.
 */
#include "tools/check/game_check.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "files/file_access.h"
#include "files/file_error.h"
#include "files/utf8_path.h"
#include "format/opcodes.h"
#include "tools/check/block_script.h"
#include "tools/check/endless_loops.h"

namespace washi::check {

namespace {

namespace fs = std::filesystem;

// The number in a name like "Block12.dat" or "Track3.wav", or -1.
int NumberIn(const std::string& name, const std::string& prefix, const std::string& suffix) {
  // At least one character must lie between prefix and suffix; a bare "Block.dat" or a name with
  // another prefix or ending gives -1.
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return -1;
  }
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Five digits at most keeps std::stoi in range, but callers still bound the value:
  // "Block99999.dat" gives 99999, which ShippedBlocks drops as over 0xFFFF.
  if (digits.empty() || digits.size() > 5 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  return std::stoi(digits);
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  // A missing or unreadable folder gives whatever was listed before the error, possibly nothing,
  // instead of throwing.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    found.push_back(it->path());
  }
  // Sorted so the listing, and the findings built from it, do not depend on the order the
  // filesystem returns entries in.
  std::sort(found.begin(), found.end());
  return found;
}

// Block files as the player names them: Block/DIV<m >> 4>/Block<m>.dat.
std::map<uint16_t, std::string> ShippedBlocks(const std::string& gameDir) {
  std::map<uint16_t, std::string> blocks;
  for (const fs::path& division : FilesIn(files::Utf8Path(gameDir + "Block"))) {
    // An empty suffix accepts "DIV" followed only by digits, such as DIV3.
    const int high = NumberIn(files::Utf8Text(division.filename()), "DIV", "");
    if (high < 0) continue;
    for (const fs::path& file : FilesIn(division)) {
      const int number = NumberIn(files::Utf8Text(file.filename()), "Block", ".dat");
      // A file counts only in its own division: Block52.dat gives 52 >> 4 = 3, so it is taken from
      // DIV3 and ignored if found in DIV2.
      if (number >= 0 && number <= 0xFFFF && (number >> 4) == high) {
        blocks[static_cast<uint16_t>(number)] = files::Utf8Text(file);
      }
    }
  }
  return blocks;
}

std::map<int, std::string> ShippedTracks(const std::string& gameDir) {
  std::map<int, std::string> tracks;
  for (const fs::path& file : FilesIn(files::Utf8Path(gameDir + "CD"))) {
    const int number = NumberIn(files::Utf8Text(file.filename()), "Track", ".wav");
    // Only 0 through 255 are kept, the range of the track numbers the walk records.
    if (number >= 0 && number <= 255) tracks[number] = files::Utf8Text(file);
  }
  return tracks;
}

// A file of the game named from the game folder, which for a scene folder
// is a temporary one the author never sees.
std::string InGame(const std::string& gameDir, const std::string& path) {
  // A path that does not begin with the game folder is returned whole.
  return path.compare(0, gameDir.size(), gameDir) == 0 ? path.substr(gameDir.size()) : path;
}

Finding Warning(FindingKind kind, std::string text, int32_t state = -1) {
  Finding finding;
  finding.severity = Severity::Warning;
  finding.kind = kind;
  finding.text = std::move(text);
  finding.state = state;
  return finding;
}

// The picture records that a covered OpPicture shows, by block.
std::set<std::pair<uint16_t, uint32_t>> ShownPictures(const GameWalk& walk) {
  std::set<std::pair<uint16_t, uint32_t>> shown;
  for (const auto& [number, bytes] : walk.blocks) {
    // Decodes each kept block instruction by instruction from offset 0. A failed decode or a
    // zero-length instruction stops that block, since the next offset cannot be known.
    for (uint32_t at = 0; at < bytes.size();) {
      const std::optional<Instruction> instruction = DecodeInstruction(bytes, at);
      if (!instruction || instruction->Length == 0) break;
      // A picture counts as shown only when the walk's coverage marks its OpPicture instruction as
      // run. Invalid instructions are stepped over without counting.
      if (instruction->Valid && instruction->Opcode == OpPicture && walk.coverage.Covered(number, at)) {
        shown.emplace(number, instruction->PictureRecord);
      }
      at += instruction->Length;
    }
  }
  return shown;
}

void FindUnused(const std::string& gameDir, const GameWalk& walk, std::vector<Finding>& findings) {
  for (const auto& [number, path] : ShippedBlocks(gameDir)) {
    // Entered reflects the runs the walk actually followed, which is why CheckGame calls this only
    // after an exhaustive walk.
    if (!walk.coverage.Entered(number)) {
      findings.push_back(Warning(FindingKind::UnreachedBlock, "block " + std::to_string(number) + " (" +
                                                                  InGame(gameDir, path) +
                                                                  ") is shipped but no path enters it"));
    }
  }
  const std::set<std::pair<uint16_t, uint32_t>> shown = ShownPictures(walk);
  for (const auto& [number, bytes] : walk.blocks) {
    // A block no path entered already has its own warning, so its labels and pictures get none.
    if (!walk.coverage.Entered(number)) continue;
    for (const LegendEntry& entry : ReadLegend(bytes)) {
      if (entry.Tag == LegendLabel && !walk.coverage.Covered(number, entry.Offset)) {
        findings.push_back(
            Warning(FindingKind::UnreachedLabel,
                    "block " + std::to_string(number) + ": label *" + entry.Text + " is reached by no path"));
      } else if (entry.Tag == LegendPicture && !shown.count({number, entry.Offset})) {
        findings.push_back(Warning(FindingKind::UnusedPicture, "block " + std::to_string(number) +
                                                                   ": picture " + entry.Text +
                                                                   " is shipped but no path shows it"));
      }
    }
  }
  for (const auto& [number, path] : ShippedTracks(gameDir)) {
    // The walk does not record a play of track 0 that does not loop, so a shipped Track0.wav used
    // only that way is reported as unused.
    if (!walk.playedTracks.count(static_cast<uint8_t>(number))) {
      findings.push_back(Warning(FindingKind::UnusedTrack, "track " + std::to_string(number) + " (" +
                                                               InGame(gameDir, path) +
                                                               ") is shipped but no path plays it"));
    }
  }
}

// Blocks that no OpChangeBlock of an enterable block names: the quick
// check's answer to "which blocks can no path reach", without playing.
void FindUnnamedBlocks(const std::string& gameDir, std::vector<Finding>& findings) {
  const std::map<uint16_t, std::string> shipped = ShippedBlocks(gameDir);
  std::map<uint16_t, std::vector<uint8_t>> blocks;
  for (const auto& [number, path] : shipped) {
    try {
      blocks.emplace(number, files::ReadWholeFile(path));
    } catch (const FileError&) {
      // The walk reports a block it cannot read where a path enters it.
    }
  }
  // The result is searched with binary_search, so it must come sorted ascending.
  const std::vector<uint16_t> named = BlocksNamedFrom(blocks);
  for (const auto& [number, path] : shipped) {
    if (!std::binary_search(named.begin(), named.end(), number)) {
      findings.push_back(Warning(FindingKind::UnreachedBlock, "block " + std::to_string(number) + " (" +
                                                                  InGame(gameDir, path) +
                                                                  ") is shipped but no block enters it"));
    }
  }
}

std::string Quoted(const std::string& text) {
  // Wraps the text in the curly quotes U+201C and U+201D.
  return "\u201C" + text + "\u201D";
}

// The way to a finding, start by start.
std::vector<std::vector<Move>> WayRuns(const GameWalk& walk, const Finding& finding) {
  std::vector<std::vector<Move>> runs;
  // A finding tied to no state (-1) has no way to replay, so both WayText and EventsFiles give
  // nothing for it.
  if (finding.state < 0) return runs;
  std::vector<int32_t> chain{finding.state};
  // Follows restarts backwards. Each start made from a save records the state that wrote it, so
  // the chain runs from the finding, to its start's writer, to that writer's start's writer, and
  // so on, until it reaches a start with no writer.
  for (int32_t start = walk.states[finding.state].start; walk.starts[start].writtenAt >= 0;) {
    const int32_t writer = walk.starts[start].writtenAt;
    chain.push_back(writer);
    start = walk.states[writer].start;
  }
  // Reversed into play order. For a finding in start 2, written from a state of start 1, which was
  // written from start 0, the runs are: the path to start 1's writer, the path to start 2's
  // writer, and the path to the finding.
  std::reverse(chain.begin(), chain.end());
  for (const int32_t state : chain) runs.push_back(walk.PathTo(state));
  // The move a finding was met on belongs to the last run only, where the finding happens.
  if (finding.then) runs.back().push_back(*finding.then);
  return runs;
}

}  // namespace

bool CheckReport::HasErrors() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& finding) { return finding.severity == Severity::Error; });
}

CheckReport CheckGame(const std::string& gameDir, const CheckOptions& options) {
  const auto began = std::chrono::steady_clock::now();
  CheckReport report;
  WalkOptions walkOptions;
  walkOptions.maxStates = options.maxStates;
  // A quick walk takes only the first move of every page, so it is never treated as exhaustive
  // below, and the whole-walk checks are skipped.
  walkOptions.firstMoveOnly = options.quick;
  report.walk = std::make_unique<GameWalk>(gameDir, walkOptions);
  GameWalk& walk = *report.walk;
  walk.Run();
  report.exhaustive = walk.exhaustive && !options.quick;
  report.findings = walk.findings;
  if (options.quick) {
    // Quick mode cannot rely on coverage, so it judges unreached blocks from the block files' own
    // OpChangeBlock names instead.
    FindUnnamedBlocks(gameDir, report.findings);
  } else if (report.exhaustive) {
    // Loops and unused data need every path walked; a walk cut off by maxStates adds neither.
    FindEndlessLoops(walk, report.findings);
    FindUnused(gameDir, walk, report.findings);
  }
  // stable_sort keeps the walk's discovery order within a kind. Error is ordered after Warning in
  // the enum, so comparing with > puts errors first.
  std::stable_sort(report.findings.begin(), report.findings.end(), [](const Finding& a, const Finding& b) {
    if (a.severity != b.severity) return a.severity > b.severity;
    return a.kind < b.kind;
  });

  CheckSummary& summary = report.summary;
  // Pages are keyed by block and page start, so several states showing the same page, such as with
  // different registers, count once.
  std::set<std::pair<uint16_t, Position>> pages, endings;
  for (const WalkState& state : walk.states) {
    summary.moves += state.next.size();
    // Stopped states still add their moves above but are not counted as pages or endings.
    if (state.kind == StateKind::Stopped) continue;
    pages.emplace(state.block, state.pageStart);
    if (state.kind == StateKind::Ending) endings.emplace(state.block, state.pageStart);
  }
  summary.pages = pages.size();
  summary.endings = endings.size();
  summary.states = walk.states.size();
  summary.turns = walk.turns;
  // Only blocks the walk read can count as entered, while blocksShipped counts the folder's files,
  // so the two can differ.
  for (const auto& [number, bytes] : walk.blocks)
    summary.blocksEntered += walk.coverage.Entered(number) ? 1 : 0;
  summary.blocksShipped = ShippedBlocks(gameDir).size();
  summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return report;
}

std::string WayText(const GameWalk& walk, const Finding& finding) {
  const std::vector<std::vector<Move>> runs = WayRuns(walk, finding);
  std::string text;
  for (size_t run = 0; run < runs.size(); ++run) {
    for (const Move& move : runs[run]) {
      // The › separator goes before every move except the very first.
      if (!text.empty()) text += " \u203A ";
      switch (move.kind) {
        case Move::Start:
          // Every run after the first opens with its own Start move, shown as closing and starting
          // again, because it resumes from the save the run before it wrote.
          text += run == 0 ? "start" : "close and start again";
          break;
        case Move::Click:
          text += "click ";
          if (!move.text.empty()) {
            text += Quoted(move.text) + " ";
          } else if (move.group != 0) {
            text += "group " + std::to_string(move.group) + " ";
          }
          text += "(" + std::to_string(move.x) + ", " + std::to_string(move.y) + ")";
          break;
        case Move::Wait:
          text += "wait";
          // The time since the previous turn is the frame the walk adds after every turn plus
          // waitMs, so the reader's wait is their sum.
          if (move.waitMs > 0) text += " " + std::to_string(move.waitMs + WalkFrameMs) + " ms";
          break;
      }
    }
  }
  return text;
}

std::vector<std::string> EventsFiles(const GameWalk& walk, const Finding& finding) {
  const std::vector<std::vector<Move>> runs = WayRuns(walk, finding);
  std::vector<std::string> files;
  for (size_t run = 0; run < runs.size(); ++run) {
    std::string text = "# washi check: " + std::string(KindName(finding.kind)) + ": " + finding.text + "\n";
    // A header saying which run of how many this is appears only when the way restarts the game.
    if (runs.size() > 1) {
      text += "# run " + std::to_string(run + 1) + " of " + std::to_string(runs.size()) +
              ", each with the same --save-dir, the first from an empty one\n";
    }
    for (const Move& move : runs[run]) {
      switch (move.kind) {
        case Move::Start:
          // The first turn is taken with no input.
          text += "turns 1\n";
          break;
        case Move::Click:
          // A click becomes moving the pointer to the point, pressing the left button and one
          // turn, matching how the walk turned it.
          text +=
              "pointer " + std::to_string(move.x) + " " + std::to_string(move.y) + "\npress left\nturns 1\n";
          break;
        case Move::Wait:
          // A wait of zero writes only the turn.
          if (move.waitMs > 0) text += "wait " + std::to_string(move.waitMs) + "\n";
          text += "turns 1\n";
          break;
      }
    }
    // Only the last run ends by capturing the picture and engine state where the finding is met.
    if (run + 1 == runs.size()) text += "snap finding.png\ndump finding.json\n";
    files.push_back(std::move(text));
  }
  return files;
}

}  // namespace washi::check
