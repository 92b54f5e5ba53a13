#pragma once

// The renderer's part of a resume point in bytes: the glyph runs, the caret,
// the layers, and where the pictures in use came from. Every field in its own
// width, little-endian, in the order of renderer_state.cpp's field list.

#include <string>

#include "format/state_bytes.h"
#include "renderer/renderer.h"

namespace washi {

void WriteRendererState(StateWriter& writer, const RendererState& state);
// Reads what WriteRendererState wrote; a read that falls short shows in
// reader.Whole().
void ReadRendererState(StateReader& reader, RendererState& state);
// What in `state` the renderer itself can never have left (a layer naming a
// slot past the last), or an empty text.
std::string RendererStateFault(const RendererState& state);

void WriteBlockFingerprint(StateWriter& writer, const BlockFingerprint& block);
void ReadBlockFingerprint(StateReader& reader, BlockFingerprint& block);
void WritePictureSource(StateWriter& writer, const PictureSource& source);
void ReadPictureSource(StateReader& reader, PictureSource& source);
// A source that names a record outside the block buffer, or a block longer
// than the buffer, or an empty text.
std::string PictureSourceFault(const PictureSource& source);

}  // namespace washi
