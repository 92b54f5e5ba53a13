#pragma once

// The resume point: the whole scene state at a page, as plain data that can
// be kept in a file and put back into an engine, so that going on from it
// gives the same frames as never having stopped. It holds the engine's
// registers and tables (EngineState, with the clock and the last track
// request), the renderer's glyph runs, caret and layers (RendererState), the
// memo store as it is in memory, and which block files the state stands on:
// the block in the buffer and those of the pictures still in use, each with
// its fingerprint. Not the block buffer, not the pictures' pixels, not the
// frames: those come back by loading the same blocks again.
//
// The file is SealResumeFile's frame (format/resume_file.h) around this
// payload, every field little-endian:
//
//   the block in the buffer      u16 number, u32 length, u64 fingerprint
//   8 picture sources, slot 0-7  u32 record (FFFFFFFF: not in use), then the
//                                block it came from as above
//   the engine's state           EngineState's fields, each in its own width,
//                                in the order of resume_point.cpp's list
//   the renderer's state         RendererState's (renderer/renderer_state.h)
//   the memo store               4608 bytes

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "renderer/renderer.h"

namespace washi {

struct ResumePoint {
  EngineState Engine;
  RendererState Render;
  uint8_t MemoStore[MemoStoreSize] = {};
  BlockFingerprint Block;  // the block in the buffer
  // The pictures that a layer shows or fades out; the other slots have no record.
  PictureSource Pictures[PictureSlotCount];
};

// The engine's state now. Reads no file.
ResumePoint TakeResumePoint(const Engine& engine);

// The whole resume-point file.
std::vector<uint8_t> EncodeResumePoint(const ResumePoint& point);

// Takes a resume-point file apart. Returns an empty text and fills `point`
// when the file is whole and holds a state the engine can have been in;
// otherwise a sentence that follows the file's name ("is not a resume
// point", "has been damaged (...)", "holds an engine mode 9, which ...") and
// `point` is unspecified. Never reads outside `file`.
std::string DecodeResumePoint(std::span<const uint8_t> file, ResumePoint& point);

// Whether the game's blocks are still those the point stands on: reads each
// through the host (into memory of its own; the engine is not touched).
// Returns an empty text, or a sentence that follows the file's name: "belongs
// to another version of the game: block 3 has changed since it was written",
// "... block 3 cannot be read: ...".
std::string CheckResumePoint(Host& host, const ResumePoint& point);

// Puts the engine into the point's state: checks the blocks as
// CheckResumePoint does, then loads the pictures in use and the block, and
// takes the registers, the layers and the memo store (the save file is not
// written). The host is asked to start the point's track again from its
// beginning (to stop the engine's own when the point has none). The first
// StepFrame after it counts the time since `previousTick`, as if the last
// turn before the point had come at that tick (0: the first turn counts
// none); a point taken before the first turn starts the clock afresh.
//
// Throws EngineError, with the sentence of CheckResumePoint, when the blocks
// are not the point's; the engine is then as it was. Throws EngineError when
// a block cannot be read after the check passed (it changed meanwhile): the
// engine's page is then lost, and it must be restored again or started anew.
void RestoreResumePoint(Engine& engine, const ResumePoint& point, uint32_t previousTick);

}  // namespace washi
