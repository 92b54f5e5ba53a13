#pragma once

// The state dump of `washi render`: the engine's registers and tables as one
// JSON object under the engine's own names. Programs read it: names are never
// renamed or dropped, only added.

#include <string>

#include "engine/engine.h"
#include "tools/render/render_host.h"

namespace washi::render {

std::string StateDumpJson(const Engine& engine, const RenderHost& host);

// A JSON string literal for UTF-8 `text`, quotes included.
std::string JsonString(const std::string& text);

}  // namespace washi::render
