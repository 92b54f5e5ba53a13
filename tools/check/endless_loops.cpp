#include "tools/check/endless_loops.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace washi::check {

namespace {

// The strongly connected parts of the walk's graph (Tarjan's, without
// recursion: a linear story is thousands of states deep).
std::vector<int32_t> Components(const std::vector<WalkState>& states, int32_t& count) {
  const int32_t size = static_cast<int32_t>(states.size());
  std::vector<int32_t> component(size, -1), index(size, -1), low(size, 0);
  std::vector<int32_t> stack;
  std::vector<bool> onStack(size, false);
  int32_t next = 0;
  count = 0;
  struct Frame {
    int32_t state;
    size_t edge;
  };
  for (int32_t root = 0; root < size; ++root) {
    if (index[root] >= 0) continue;
    std::vector<Frame> frames{{root, 0}};
    index[root] = low[root] = next++;
    stack.push_back(root);
    onStack[root] = true;
    while (!frames.empty()) {
      Frame& frame = frames.back();
      const std::vector<int32_t>& edges = states[frame.state].next;
      if (frame.edge < edges.size()) {
        const int32_t to = edges[frame.edge++];
        if (index[to] < 0) {
          index[to] = low[to] = next++;
          stack.push_back(to);
          onStack[to] = true;
          frames.push_back({to, 0});
        } else if (onStack[to]) {
          low[frame.state] = std::min(low[frame.state], index[to]);
        }
        continue;
      }
      const int32_t done = frame.state;
      frames.pop_back();
      if (!frames.empty()) low[frames.back().state] = std::min(low[frames.back().state], low[done]);
      if (low[done] == index[done]) {
        int32_t member;
        do {
          member = stack.back();
          stack.pop_back();
          onStack[member] = false;
          component[member] = count;
        } while (member != done);
        ++count;
      }
    }
  }
  return component;
}

}  // namespace

void FindEndlessLoops(const GameWalk& walk, std::vector<Finding>& findings) {
  const std::vector<WalkState>& states = walk.states;
  int32_t count = 0;
  const std::vector<int32_t> component = Components(states, count);
  // A scene that leads back to its first page is one a reader leaves as
  // they opened it: by closing the window. Going round it is the design.
  // Runs do not branch, so a run that stops where the first page's run
  // stopped has shown that page, wherever it began (after a block's data,
  // or at a label at its top).
  std::set<std::pair<uint16_t, Position>> startPages;
  for (const WalkState& state : states) {
    if (state.parent < 0) startPages.emplace(state.block, state.pageStop);
  }
  std::vector<bool> leaves(count, false), open(count, true), holdsStart(count, false);
  std::vector<int32_t> size(count, 0), first(count, -1);
  for (size_t s = 0; s < states.size(); ++s) {
    const int32_t c = component[s];
    ++size[c];
    if (states[s].kind != StateKind::Waiting || states[s].next.empty()) open[c] = false;
    if (startPages.count({states[s].block, states[s].pageStop})) holdsStart[c] = true;
    if (first[c] < 0 || states[s].depth < states[first[c]].depth) first[c] = static_cast<int32_t>(s);
    for (const int32_t to : states[s].next) {
      if (component[to] != c) leaves[c] = true;
    }
  }
  for (int32_t c = 0; c < count; ++c) {
    // A page with no move at all is reported as a dead end where it is met.
    if (leaves[c] || !open[c] || (holdsStart[c] && size[c] > 1)) continue;
    const WalkState& state = states[first[c]];
    const std::string page =
        "block " + std::to_string(state.block) + ", page at offset " + std::to_string(state.pageStart);
    Finding finding;
    finding.severity = Severity::Error;
    finding.state = first[c];
    if (size[c] == 1) {
      finding.kind = FindingKind::DeadEnd;
      finding.text = page + ": a dead end: whatever the reader clicks, the page stays as it is";
    } else {
      finding.kind = FindingKind::EndlessLoop;
      finding.text = page + ": a loop of " + std::to_string(size[c]) +
                     " states that the reader can go round but never leave, and the scene never ends";
    }
    findings.push_back(std::move(finding));
  }
}

}  // namespace washi::check
