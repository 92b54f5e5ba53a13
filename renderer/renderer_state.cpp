/*
 * Turns the renderer's resume state and picture sources into bytes through StateWriter and back
 * through StateReader, and names values the renderer could never have produced. A single field
 * list, EachField, drives both writing and reading, so the two directions keep the same order.
 * Fingerprints and sources are written field by field with explicit widths. The Fault functions
 * return empty text when nothing is wrong.
 */
#include "renderer/renderer_state.h"

namespace washi {

namespace {

// The one list of the fields, in file order, for both directions.
template <typename State, typename Visit>
void EachField(State& state, Visit&& visit) {
  // Every entry of GlyphRunList is visited, not only the first RunCount, because RunCount is read
  // only after the runs.
  for (auto& run : state.GlyphRunList) {
    visit(run.Bitmap);
    visit(run.X);
    visit(run.Y);
    visit(run.Fade);
    visit(run.Group);
  }
  visit(state.RunCount);
  visit(state.HoverGroup);
  visit(state.CaretX);
  visit(state.CaretY);
  visit(state.FrameCounter);
  for (auto& layer : state.Layers) {
    visit(layer.Slot);
    visit(layer.PrevX);
    visit(layer.PrevY);
    visit(layer.PrevSlot);
    visit(layer.X);
    visit(layer.Y);
    visit(layer.Alpha);
    visit(layer.FadeStep);
    visit(layer.PrevAlpha);
    visit(layer.Shown);
    visit(layer.PrevShown);
  }
}

}  // namespace

void WriteRendererState(StateWriter& writer, const RendererState& state) {
  // State deduces as const here, so each field arrives const and is passed by value; the
  // WriteField overload is picked by the field's type.
  EachField(state, [&](auto value) { WriteField(writer, value); });
}

void ReadRendererState(StateReader& reader, RendererState& state) {
  // With State non-const, every field comes as a reference, so ReadField stores straight into the
  // state.
  EachField(state, [&](auto& value) { ReadField(reader, value); });
}

std::string RendererStateFault(const RendererState& state) {
  for (int i = 0; i < PictureLayerCount; ++i) {
    const PictureLayer& layer = state.Layers[i];
    // PrevSlot is checked too. If PictureSlotCount were 8, a Slot of 9 on layer 2 would give
    // "picture layer 2 names slot 9, past the last slot 7". Only the first bad layer is named, and
    // Slot wins when both slots are bad.
    if (layer.Slot >= PictureSlotCount || layer.PrevSlot >= PictureSlotCount) {
      return "picture layer " + std::to_string(i) + " names slot " +
             std::to_string(layer.Slot >= PictureSlotCount ? layer.Slot : layer.PrevSlot) +
             ", past the last slot " + std::to_string(PictureSlotCount - 1);
    }
  }
  return {};
}

void WriteBlockFingerprint(StateWriter& writer, const BlockFingerprint& block) {
  // The widths are 16, 32 and 64 bits in this order, which ReadBlockFingerprint mirrors.
  writer.U16(block.Block);
  writer.U32(block.Length);
  writer.U64(block.Hash);
}

void ReadBlockFingerprint(StateReader& reader, BlockFingerprint& block) {
  block.Block = reader.U16();
  block.Length = reader.U32();
  block.Hash = reader.U64();
}

void WritePictureSource(StateWriter& writer, const PictureSource& source) {
  writer.U32(source.Record);
  WriteBlockFingerprint(writer, source.Block);
}

void ReadPictureSource(StateReader& reader, PictureSource& source) {
  source.Record = reader.U32();
  ReadBlockFingerprint(reader, source.Block);
}

std::string PictureSourceFault(const PictureSource& source) {
  // NoPosition means no source, so its Block is not checked.
  if (source.Record == NoPosition) return {};
  if (source.Record >= BlockBufferSize) {
    return "a picture record at " + std::to_string(source.Record) + ", outside the block buffer";
  }
  // A Length equal to BlockBufferSize passes, since the block fills the buffer exactly.
  if (source.Block.Length > BlockBufferSize) {
    return "block " + std::to_string(source.Block.Block) + " of " + std::to_string(source.Block.Length) +
           " bytes, more than the block buffer holds";
  }
  return {};
}

}  // namespace washi
