// The state every media device keeps: which command answers a notice request,
// which end notice ends a play, and where the position stands meanwhile.

#include "player/media_play_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace washi {
namespace {

enum class StateAction {
  Request,   // RequestNotice
  Open,      // the notice request a command uses (expect 1 or 0), then Open(arg)
  Close,     // the notice request a command uses (expect 1 or 0), then Close
  Play,      // expect the play's number, NoPlay for one answered at once
  Deliver,   // a notice carrying play number `arg`
  Position,  // expect the position `arg` ms after the play began
  Length,    // expect the length
};

struct StateStep {
  StateAction action;
  int64_t arg = 0;
  int64_t expect = 0;
};

struct StateSequence {
  std::string name;
  std::vector<StateStep> steps;
};

int64_t Apply(MediaPlayState& state, const StateStep& step) {
  switch (step.action) {
    case StateAction::Request:
      state.RequestNotice();
      return step.expect;
    case StateAction::Open: {
      const bool notice = state.TakeNoticeRequest();
      state.Open(step.arg);
      return notice ? 1 : 0;
    }
    case StateAction::Close: {
      const bool notice = state.TakeNoticeRequest();
      state.Close();
      return notice ? 1 : 0;
    }
    case StateAction::Play:
      return state.Play();
    case StateAction::Deliver:
      state.Deliver(static_cast<uint32_t>(step.arg));
      return step.expect;
    case StateAction::Position:
      return state.Position(step.arg);
    case StateAction::Length:
      return state.Length();
  }
  return -1;
}

TEST(MediaPlayStateTest, CommandsAndNoticesMoveThePlayAsTheDevicesDo) {
  using enum StateAction;
  const StateSequence sequences[] = {
      {"a notice request is used by the next command alone",
       {{Request}, {Open, 100, 1}, {Open, 100, 0}, {Request}, {Close, 0, 1}, {Close, 0, 0}}},
      {"a play uses up the request: it answers with its own notice",
       {{Open, 100, 0}, {Request}, {Play, 0, 1}, {Close, 0, 0}}},
      {"nothing open: a play is answered at once and nothing moves",
       {{Play, 0, NoPlay}, {Position, 50, 0}, {Length, 0, 0}, {Deliver, NoPlay}, {Position, 50, 0}}},
      {"a play while one sounds goes on and is answered at once",
       {{Open, 100, 0}, {Play, 0, 1}, {Play, 0, NoPlay}, {Position, 30, 30}, {Deliver, 1}, {Position, 0, 100}}},
      {"only the play's own end notice puts the position on the length",
       {{Open, 100, 0},
        {Play, 0, 1},
        {Position, 250, 99},
        {Position, -5, 0},
        {Deliver, NoPlay},
        {Position, 250, 99},
        {Deliver, 2},
        {Position, 250, 99},
        {Deliver, 1},
        {Position, 0, 100},
        {Length, 0, 100}}},
      {"a superseded play's end does not end the play after it",
       {{Open, 100, 0},
        {Play, 0, 1},
        {Close, 0, 0},
        {Open, 200, 0},
        {Play, 0, 2},
        {Deliver, 1},
        {Position, 10, 10},
        {Deliver, 2},
        {Position, 10, 200}}},
      {"an end notice that comes after a close or a new open ends nothing",
       {{Open, 100, 0}, {Play, 0, 1}, {Open, 300, 0}, {Deliver, 1}, {Position, 10, 0}, {Length, 0, 300},
        {Close, 0, 0}, {Deliver, 1}, {Position, 10, 0}, {Length, 0, 0}}},
      {"a track at its end plays again under a new number",
       {{Open, 100, 0}, {Play, 0, 1}, {Deliver, 1}, {Play, 0, 2}, {Position, 5, 5}, {Deliver, 1},
        {Position, 500, 99}}},
      {"a stopped track stands at its start with its length",
       {{Open, 100, 0}, {Position, 10, 0}, {Length, 0, 100}}},
      {"a track too short for a millisecond stays at 0 until its end",
       {{Open, 0, 0}, {Play, 0, 1}, {Position, 5, 0}, {Deliver, 1}, {Position, 5, 0}}},
  };
  for (const StateSequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    MediaPlayState state;
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      EXPECT_EQ(Apply(state, sequence.steps[i]), sequence.steps[i].expect);
    }
  }
}

}  // namespace
}  // namespace washi
