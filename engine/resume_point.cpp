/*
 * Captures, serializes, checks and restores the scene state at a page. TakeResumePoint copies the
 * state; EncodeResumePoint writes it in a fixed order, and DecodeResumePoint reads it back in that
 * same order and then rejects states the engine cannot have been in. CheckResumePoint compares the
 * game's block files against the stored fingerprints, using memory of its own. RestoreResumePoint
 * runs that check before it touches the engine.
 */
#include "engine/resume_point.h"

#include <cstring>
#include <memory>

#include "engine/engine_error.h"
#include "engine/engine_state.h"
#include "format/checksums.h"
#include "format/resume_file.h"
#include "format/state_bytes.h"
#include "renderer/renderer_state.h"

namespace washi {

namespace {

std::string BlockChangedText(uint16_t block) {
  return "belongs to another version of the game: block " + std::to_string(block) +
         " has changed since it was written";
}

// Every block file the point stands on, each once: the block in the buffer
// last, so that loading them in this order leaves it there.
struct BlocksToLoad {
  // One entry for each picture slot plus one for the buffer's block is the most BlocksOf can add,
  // since duplicates are skipped.
  BlockFingerprint Blocks[PictureSlotCount + 1];
  int Count = 0;
};

BlocksToLoad BlocksOf(const ResumePoint& point) {
  BlocksToLoad list;
  const auto add = [&](const BlockFingerprint& block) {
    for (int i = 0; i < list.Count; ++i) {
      if (list.Blocks[i] == block) return;
    }
    list.Blocks[list.Count++] = block;
  };
  for (const PictureSource& source : point.Pictures) {
    // Pictures from the buffer's own block are skipped here so that this block is added once, at
    // the end. A slot with no record names no block.
    if (source.Record != NoPosition && !(source.Block == point.Block)) add(source.Block);
  }
  add(point.Block);
  return list;
}

// Loads `block` into the engine's buffer and makes sure it is the file the
// point knew.
void LoadKnownBlock(Engine& engine, const BlockFingerprint& block) {
  // A block already in the buffer is not read again, which matters when several pictures share one
  // block.
  if (engine.Memory.Loaded == block && engine.LoadedBlock == block.Block) return;
  LoadBlock(engine, block.Block);
  // LoadBlock reads the file as it is now, so a fingerprint that differs from the checked one
  // means the file changed after the check.
  if (!(engine.Memory.Loaded == block)) throw EngineError("the resume point " + BlockChangedText(block.Block));
}

}  // namespace

ResumePoint TakeResumePoint(const Engine& engine) {
  ResumePoint point;
  point.Engine = engine;
  point.Render = engine.Render;
  std::memcpy(point.MemoStore, engine.Memory.MemoStore, MemoStoreSize);
  point.Block = engine.Memory.Loaded;
  for (uint8_t slot = 0; slot < PictureSlotCount; ++slot) {
    if (SlotInUse(engine.Render, slot)) point.Pictures[slot] = engine.Render.SlotSources[slot];
  }
  return point;
}

std::vector<uint8_t> EncodeResumePoint(const ResumePoint& point) {
  StateWriter writer;
  WriteBlockFingerprint(writer, point.Block);
  // The field order here must match DecodeResumePoint's reads exactly, because the payload has no
  // tags to tell the fields apart.
  for (const PictureSource& source : point.Pictures) WritePictureSource(writer, source);
  WriteEngineState(writer, point.Engine);
  WriteRendererState(writer, point.Render);
  writer.Bytes(point.MemoStore);
  return SealResumeFile(writer.Written());
}

std::string DecodeResumePoint(std::span<const uint8_t> file, ResumePoint& point) {
  std::span<const uint8_t> payload;
  const std::string frame = OpenResumeFile(file, payload);
  // A non-empty text from OpenResumeFile means the frame itself is bad, and no byte of the payload
  // is read.
  if (!frame.empty()) return frame;

  StateReader reader(payload);
  ReadBlockFingerprint(reader, point.Block);
  for (PictureSource& source : point.Pictures) ReadPictureSource(reader, source);
  ReadEngineState(reader, point.Engine);
  ReadRendererState(reader, point.Render);
  reader.Bytes(point.MemoStore);
  // The checksum matched, so a payload of the wrong length was written so:
  // by a washi whose format differs under the same version.
  if (!reader.Whole()) return "holds too few bytes for a resume point of format version " +
                              std::to_string(ResumeFileVersion);
  if (reader.Remaining() != 0) {
    return "holds " + std::to_string(reader.Remaining()) + " bytes more than a resume point of format version " +
           std::to_string(ResumeFileVersion);
  }

  std::string fault;
  if (point.Block.Length > BlockBufferSize) {
    fault = "a block of " + std::to_string(point.Block.Length) + " bytes, more than the block buffer holds";
  }
  // The loop stops at the first fault, so the message names only one. SlotInUse is consulted only
  // on a renderer state that passes its own check; a renderer fault is reported further down
  // instead.
  for (uint8_t slot = 0; slot < PictureSlotCount && fault.empty(); ++slot) {
    fault = PictureSourceFault(point.Pictures[slot]);
    // A picture in use must say where to load it from; one not in use is never drawn.
    if (fault.empty() && point.Pictures[slot].Record == NoPosition && RendererStateFault(point.Render).empty() &&
        SlotInUse(point.Render, slot)) {
      fault = "picture slot " + std::to_string(slot) + " in use without a picture record";
    }
  }
  if (fault.empty()) fault = EngineStateFault(point.Engine);
  if (fault.empty()) fault = RendererStateFault(point.Render);
  if (!fault.empty()) return "holds a state the player cannot have been in: " + fault;
  return {};
}

std::string CheckResumePoint(Host& host, const ResumePoint& point) {
  const BlocksToLoad blocks = BlocksOf(point);
  // The scratch buffer is as large as the block buffer, so any block the engine can hold also fits
  // here, and the engine's own buffer stays untouched.
  std::unique_ptr<uint8_t[]> scratch(new uint8_t[BlockBufferSize]);
  const std::span<uint8_t> buffer(scratch.get(), BlockBufferSize);
  for (int i = 0; i < blocks.Count; ++i) {
    const BlockFingerprint& block = blocks.Blocks[i];
    size_t length = 0;
    try {
      length = host.ReadBlock(block.Block, buffer);
    } catch (const EngineError& error) {
      return "belongs to another version of the game: block " + std::to_string(block.Block) +
             " cannot be read (" + error.what() + ")";
    }
    if (length != block.Length || FingerprintBytes(buffer.first(length)) != block.Hash) {
      return BlockChangedText(block.Block);
    }
  }
  return {};
}

void RestoreResumePoint(Engine& engine, const ResumePoint& point, uint32_t previousTick) {
  // Every block is checked before anything changes, so a failed check leaves the engine as it was.
  const std::string changed = CheckResumePoint(engine.host, point);
  if (!changed.empty()) throw EngineError("the resume point " + changed);

  // The pictures first, each from its own block, then the page's block.
  for (uint8_t slot = 0; slot < PictureSlotCount; ++slot) {
    const PictureSource& source = point.Pictures[slot];
    if (source.Record == NoPosition) continue;
    LoadKnownBlock(engine, source.Block);
    LoadPicture(engine.Render, slot, source.Record);
  }
  LoadKnownBlock(engine, point.Block);

  // The track mode must be read before the state is overwritten, because it decides whether a
  // playing track is stopped below.
  const uint8_t trackBefore = engine.TrackMode;
  static_cast<EngineState&>(engine) = point.Engine;
  engine.LoadedBlock = point.Block.Block;
  static_cast<RendererState&>(engine.Render) = point.Render;
  std::memcpy(engine.Memory.MemoStore, point.MemoStore, MemoStoreSize);
  ++engine.Memory.Writes;
  // A clock held while the reader was away: the time between does not count.
  if (engine.LastTick != 0) engine.LastTick = previousTick;
  // The renderer's state was replaced wholesale, so the next frame must be drawn anew rather than
  // taken as already on screen.
  ForgetDrawnFrame(engine.Render);

  switch (engine.TrackMode) {
    case TrackOnce:
      engine.host.PlayTrack(engine.TrackNumber);
      break;
    case TrackLooping:
      engine.host.LoopTrack(engine.TrackNumber);
      break;
    default:
      // When the point has no track, track 0 is requested only if the engine had one, to stop it.
      if (trackBefore != TrackNone) engine.host.PlayTrack(0);
      break;
  }
}

}  // namespace washi
