/*
 * Builds the state dump as one hand-written JSON string. JsonObject appends keys to a caller's
 * string with a chosen separator, and each list helper builds its array as a separate string that
 * is then inserted verbatim through Raw. StateDumpJson fixes the key order by the order of its
 * calls, putting top-level keys one per line indented two spaces and list items indented four.
 * Engine positions go through PositionJson everywhere, so null, plain offsets and memo places look
 * the same in every key.
 */
#include "tools/render/state_dump.h"

#include <cstdio>

namespace washi::render {

namespace {

// Positions as readers expect them: an offset into the block buffer, a place
// in the memo store, or null for none.
std::string PositionJson(Position position) {
  if (position == NoPosition) return "null";
  // A memo position is shown relative to MemoBase: for example, MemoBase + 5 becomes {"memo": 5},
  // while any other position is printed as a plain number.
  if (IsMemoPosition(position)) return "{\"memo\": " + std::to_string(position - MemoBase) + "}";
  return std::to_string(position);
}

const char* BoolJson(int16_t value) {
  // Any nonzero value counts as true, so -1 or 2 both print as true.
  return value != 0 ? "true" : "false";
}

class JsonObject {
 public:
  // The object writes into the caller's string through a reference and opens its brace at once.
  // Its destructor adds nothing, so the caller must call Close; first_ keeps the separator off the
  // first key. Raw inserts names and values without escaping, so callers pass literal names and
  // values that are already valid JSON.
  explicit JsonObject(std::string& out, const char* separator = ", ") : out_(out), separator_(separator) {
    out_ += '{';
  }
  void Raw(const char* name, const std::string& value) {
    if (!first_) out_ += separator_;
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\": ";
    out_ += value;
  }
  template <typename Integer>
  void Number(const char* name, Integer value) {
    Raw(name, std::to_string(value));
  }
  void Close() { out_ += '}'; }

 private:
  std::string& out_;
  const char* separator_;
  bool first_ = true;
};

// A list of objects, one a line, indented under the dump's own keys.
template <typename WriteItem>
std::string ObjectListJson(int32_t count, WriteItem writeItem) {
  // A count of zero or less gives "[]". For example, a count of 2 gives "[\n    {...},\n
  // {...}\n  ]", with the closing bracket lined up under the top-level keys.
  std::string out = "[";
  for (int32_t i = 0; i < count; ++i) {
    out += i ? ",\n    " : "\n    ";
    JsonObject item(out);
    writeItem(item, i);
    item.Close();
  }
  return out + (count > 0 ? "\n  ]" : "]");
}

std::string GlyphRunsJson(const Renderer& render) {
  return ObjectListJson(render.RunCount, [&render](JsonObject& item, int32_t i) {
    const GlyphRun& run = render.GlyphRunList[i];
    item.Raw("Bitmap", PositionJson(run.Bitmap));
    item.Number("X", run.X);
    item.Number("Y", run.Y);
    item.Number("Fade", run.Fade);
    item.Number("Group", run.Group);
  });
}

std::string LayoutItemsJson(const Engine& engine) {
  // ItemCount is clamped so the loop never reads past LayoutList; the unclamped value still
  // appears under the "ItemCount" key.
  const int32_t count = engine.ItemCount < LayoutCapacity ? engine.ItemCount : LayoutCapacity;
  return ObjectListJson(count, [&engine](JsonObject& item, int32_t i) {
    const LayoutItem& layoutItem = engine.LayoutList[i];
    item.Raw("Glyph", PositionJson(layoutItem.Glyph));
    item.Number("Kind", layoutItem.Kind);
    item.Number("BreakFlags", layoutItem.BreakFlags);
    item.Number("Units", layoutItem.Units);
    item.Number("Width", layoutItem.Width);
    item.Number("Group", layoutItem.Group);
    item.Number("HitX", layoutItem.HitX);
    item.Number("HitY", layoutItem.HitY);
  });
}

std::string LayersJson(const Renderer& render) {
  // Every layer is written, whether or not it is shown.
  return ObjectListJson(PictureLayerCount, [&render](JsonObject& item, int32_t i) {
    const PictureLayer& layer = render.Layers[i];
    item.Number("Slot", layer.Slot);
    item.Number("PrevSlot", layer.PrevSlot);
    item.Number("X", layer.X);
    item.Number("Y", layer.Y);
    item.Number("PrevX", layer.PrevX);
    item.Number("PrevY", layer.PrevY);
    item.Number("Alpha", layer.Alpha);
    item.Number("PrevAlpha", layer.PrevAlpha);
    item.Number("FadeStep", layer.FadeStep);
    item.Raw("Shown", BoolJson(layer.Shown));
    item.Raw("PrevShown", BoolJson(layer.PrevShown));
  });
}

std::string LabelTableJson(const Engine& engine) {
  std::string out = "[";
  // All LabelCount entries are written, each as null, a number or a memo object.
  for (int i = 0; i < LabelCount; ++i) {
    if (i) out += ", ";
    out += PositionJson(engine.LabelTable[i]);
  }
  return out + "]";
}

std::string TracksJson(const RenderHost& host) {
  std::string out = "[";
  for (size_t i = 0; i < host.tracks.size(); ++i) {
    if (i) out += ", ";
    // Each request becomes a two-element array, for example ["loop", 3], in the order it was made.
    out += "[" + JsonString(host.tracks[i].first) + ", " + std::to_string(host.tracks[i].second) + "]";
  }
  return out + "]";
}

std::string StringsJson(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    out += JsonString(texts[i]);
  }
  return out + "]";
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // The unsigned copy lets bytes from 0x80 up, which are negative as char, skip the control test
    // and pass through unescaped.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;  // UTF-8 passes through as it stands
    }
  }
  return out + "\"";
}

std::string StateDumpJson(const Engine& engine, const RenderHost& host) {
  const Renderer& render = engine.Render;
  std::string out;
  JsonObject state(out, ",\n  ");
  out += "\n  ";
  state.Number("EngineMode", engine.EngineMode);
  state.Number("AlignMode", engine.AlignMode);
  state.Number("BlockNumber", engine.BlockNumber);
  state.Number("SavedBlockNumber", engine.SavedBlockNumber);
  state.Raw("ScriptPos", PositionJson(engine.ScriptPos));
  state.Raw("PageStart", PositionJson(engine.PageStart));
  state.Raw("ClickTarget", PositionJson(engine.ClickTarget));
  state.Number("CurrentGroup", engine.CurrentGroup);
  state.Raw("ChoicesOpen", BoolJson(engine.ChoicesOpen));
  state.Number("WaitTime", engine.WaitTime);
  state.Number("ElapsedMs", engine.ElapsedMs);
  state.Number("LastTick", engine.LastTick);
  state.Raw("StopRun", BoolJson(engine.StopRun));
  state.Raw("ClickPending", BoolJson(engine.ClickPending));
  state.Number("LayerAlphaLimit", engine.LayerAlphaLimit);
  state.Number("NextFade", engine.NextFade);
  state.Number("ItemCount", engine.ItemCount);
  state.Number("PendingCount", engine.PendingCount);
  state.Number("LineStart", engine.LineStart);
  state.Number("LineWidth", engine.LineWidth);
  state.Number("LineHeight", engine.LineHeight);
  state.Number("PenX", engine.PenX);
  state.Number("PenY", engine.PenY);
  state.Raw("LabelTable", LabelTableJson(engine));
  state.Number("HoverGroup", render.HoverGroup);
  state.Number("CaretX", render.CaretX);
  state.Number("CaretY", render.CaretY);
  state.Number("FrameCounter", render.FrameCounter);
  state.Number("RunCount", render.RunCount);
  state.Raw("GlyphRuns", GlyphRunsJson(render));
  state.Raw("LayoutItems", LayoutItemsJson(engine));
  state.Raw("Layers", LayersJson(render));
  state.Number("MemoCountA", engine.MemoCountA);
  state.Number("MemoCountB", engine.MemoCountB);
  state.Number("MemoIndex", engine.MemoIndex);
  state.Raw("Tracks", TracksJson(host));
  state.Raw("Messages", StringsJson(host.messages));
  // Beyond the fixed names: what a scene author needs to find a fault.
  state.Number("LoadedBlock", engine.LoadedBlock);
  state.Number("RubyBaseCount", engine.RubyBaseCount);
  state.Number("RubyTextCount", engine.RubyTextCount);
  state.Number("RubyTextWidth", engine.RubyTextWidth);
  state.Raw("Diagnostics", StringsJson(host.diagnostics));
  out += '\n';
  state.Close();
  // The dump ends with a newline after the closing brace.
  out += '\n';
  return out;
}

}  // namespace washi::render
