#pragma once

// The instructions that take more than a line or two, grouped by what they
// work on. RunScript dispatches to them; each leaves at once, having changed
// nothing, when its reader stops the scene over bad data.

#include <cstdint>

#include "engine/engine.h"
#include "engine/script_reader.h"

namespace washi {

// Text: items for the line layout (opcodes_text.cpp).
void ExecuteGlyphRef(Engine& engine, ScriptReader& reader, uint8_t first);
void ExecuteSpace(Engine& engine);
void ExecuteRubyBase(Engine& engine, ScriptReader& reader);
void ExecuteRubyText(Engine& engine, ScriptReader& reader);
void ExecuteMemoPage(Engine& engine, MemoPage page);

// Scene: pictures and blocks (opcodes_scene.cpp).
void ExecutePicture(Engine& engine, ScriptReader& reader);
void ExecuteChangeBlock(Engine& engine, uint8_t block);
void ExecuteResumeBlock(Engine& engine);

}  // namespace washi
