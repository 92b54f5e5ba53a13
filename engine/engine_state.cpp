/*
 * Converts EngineState to and from bytes through one generic walk over its fields, so writing and
 * reading visit fields in the same order. Each direction passes a lambda that EachField calls once
 * per field, including every entry of every table. EngineStateFault then checks a read state for
 * mode, count, kind and memo values outside what the engine keeps. A read state should be checked
 * before use.
 */
#include "engine/engine_state.h"

namespace washi {

namespace {

template <typename Glyph, typename Visit>
void EachRubyField(Glyph& glyph, Visit& visit) {
  // The three fields of one ruby entry, in file order, shared by both ruby lists.
  visit(glyph.Glyph);
  visit(glyph.Width);
  visit(glyph.Group);
}

// The one list of the fields, in file order, for both directions.
template <typename State, typename Visit>
void EachField(State& state, Visit&& visit) {
  visit(state.ScriptPos);
  visit(state.PageStart);
  visit(state.ClickTarget);
  visit(state.CurrentGroup);
  visit(state.ChoicesOpen);
  visit(state.WaitTime);
  visit(state.ElapsedMs);
  visit(state.LastTick);
  visit(state.StopRun);
  visit(state.ClickPending);
  visit(state.EngineMode);
  visit(state.AlignMode);
  visit(state.BlockNumber);
  visit(state.SavedBlockNumber);
  visit(state.LoadedBlock);
  visit(state.LayerAlphaLimit);
  visit(state.NextFade);
  // Every table is visited whole, not only up to its count, so the byte layout does not depend on
  // how many entries are in use.
  for (auto& label : state.LabelTable) visit(label);
  for (auto& item : state.LayoutList) {
    visit(item.Glyph);
    visit(item.Kind);
    visit(item.BreakFlags);
    visit(item.Units);
    visit(item.Width);
    visit(item.Group);
    visit(item.HitX);
    visit(item.HitY);
  }
  visit(state.ItemCount);
  visit(state.PendingCount);
  visit(state.LineStart);
  visit(state.LineWidth);
  visit(state.LineHeight);
  visit(state.LineUnits);
  visit(state.GapStep);
  visit(state.PenX);
  visit(state.PenY);
  visit(state.LineLeft);
  visit(state.TopY);
  visit(state.LineLimit);
  for (auto& glyph : state.RubyBaseList) EachRubyField(glyph, visit);
  for (auto& glyph : state.RubyTextList) EachRubyField(glyph, visit);
  visit(state.RubyBaseCount);
  visit(state.RubyTextCount);
  visit(state.RubyTextWidth);
  visit(state.MemoCountA);
  visit(state.MemoCountB);
  visit(state.MemoIndex);
  visit(state.TrackMode);
  visit(state.TrackNumber);
  visit(state.PointerX);
  visit(state.PointerY);
}

}  // namespace

void WriteEngineState(StateWriter& writer, const EngineState& state) {
  // Takes each field by value, which the const state allows; the field's type, deduced by the
  // generic lambda, decides which WriteField is called.
  EachField(state, [&](auto value) { WriteField(writer, value); });
}

void ReadEngineState(StateReader& reader, EngineState& state) {
  // Takes each field by reference so that ReadField overwrites it in place; values are not checked
  // here.
  EachField(state, [&](auto& value) { ReadField(reader, value); });
}

std::string EngineStateFault(const EngineState& state) {
  // int64_t holds every uint32_t and uint8_t value unchanged, so unsigned and signed fields share
  // one formatter.
  const auto above = [](const char* name, int64_t value, int64_t last) {
    return std::string(name) + " " + std::to_string(value) + ", above its last value " + std::to_string(last);
  };
  // Checks run in this order, and only the first fault found is reported.
  if (state.EngineMode > ModeHalted) return above("an EngineMode", state.EngineMode, ModeHalted);
  if (state.AlignMode > AlignRight) return above("an AlignMode", state.AlignMode, AlignRight);
  // ItemCount must be a usable index into LayoutList (0..255), whereas the ruby counts below may
  // equal their capacity.
  if (state.ItemCount < 0 || state.ItemCount >= LayoutCapacity) {
    return "an ItemCount " + std::to_string(state.ItemCount) + ", outside 0.." + std::to_string(LayoutCapacity - 1);
  }
  if (state.RubyBaseCount > RubyCapacity) return above("a RubyBaseCount", state.RubyBaseCount, RubyCapacity);
  if (state.RubyTextCount > RubyCapacity) return above("a RubyTextCount", state.RubyTextCount, RubyCapacity);
  if (state.TrackMode > TrackLooping) return above("a track mode", state.TrackMode, TrackLooping);
  // All 256 entries are checked, not only those below ItemCount, because every entry is restored.
  for (int i = 0; i < LayoutCapacity; ++i) {
    if (state.LayoutList[i].Kind > KindMemoMarker) {
      return "layout item " + std::to_string(i) + " of kind " + std::to_string(state.LayoutList[i].Kind) +
             ", above the last kind " + std::to_string(KindMemoMarker);
    }
  }
  // Uses MemoRegisterFault and prefixes its text, so an empty result there means the memo
  // registers pass.
  const std::string memo = MemoRegisterFault(state.MemoCountA, state.MemoCountB, state.MemoIndex);
  if (!memo.empty()) return "memo registers out of step: " + memo;
  return {};
}

}  // namespace washi
