#pragma once

// Reads the built demo through `washi render`, as a reader would: the test
// writes the pointer moves and clicks into an events file, runs the whole
// file from the start, and looks at the frames and state dumps it asked for.
// Each step adds to the same events file, so every run replays the reading
// so far exactly.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "format/block_legend.h"
#include "tests/support/json_value.h"

namespace washi::testing {

namespace fs = std::filesystem;

inline constexpr int kPageWidth = 640;
inline constexpr int kPageHeight = 352;

// A frame as `snap` wrote it (PPM, red green blue).
struct Frame {
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * kPageWidth + x) * 3]; }
  // Darker than the paper, which is never below 214 outside the folded
  // corner: ink even at the half strength of a choice.
  bool Inked(int x, int y) const {
    const uint8_t* p = At(x, y);
    return p[0] < 170 && p[1] < 170 && p[2] < 170;
  }
  int InkedIn(int left, int top, int right, int bottom) const {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += Inked(x, y);
    }
    return count;
  }
};

// A glyph of the page, as the state dump and the block's legend tell it.
struct ShownGlyph {
  std::string character;  // empty for a memo glyph
  bool memo = false;
  int x = 0;
  int y = 0;
  int group = 0;
};

class DemoReader {
 public:
  DemoReader() {
    std::string pattern = (fs::temp_directory_path() / "washi-demo-test-XXXXXX").string();
    work_ = mkdtemp(pattern.data());
    saveDir_ = work_ / "save";
    fs::create_directories(saveDir_);
  }
  ~DemoReader() { fs::remove_all(work_); }

  // Adds lines to the events file.
  void Events(const std::string& lines) { events_ += lines + "\n"; }
  void Turns(int count) { Events("turns " + std::to_string(count)); }
  void ClickAt(int x, int y) {
    Events("pointer " + std::to_string(x) + " " + std::to_string(y) + "\npress left");
  }

  // Runs everything so far; snaps and dumps land in the run's own folder.
  void Run(const std::string& name) {
    out_ = work_ / name;
    const fs::path events = work_ / (name + ".events");
    std::ofstream(events) << events_;
    const std::string command = std::string("'") + WASHI_EXECUTABLE + "' render '" + WASHI_DEMO_GAME_DIR +
                                "' --out '" + out_.string() + "' --events '" + events.string() +
                                "' --save-dir '" + saveDir_.string() + "' > '" +
                                (work_ / (name + ".log")).string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << "washi render failed:\n" << ReadText(work_ / (name + ".log"));
  }

  // Starts the player afresh: same save folder, no events yet.
  void Restart() { events_.clear(); }

  JsonValue Dump(const std::string& file) const { return ParseJson(ReadText(out_ / file)); }

  Frame Snap(const std::string& file) const {
    const std::string data = ReadText(out_ / file);
    std::istringstream in(data);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    Frame frame;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(width, kPageWidth);
    EXPECT_EQ(height, kPageHeight);
    frame.rgb.assign(data.begin() + in.tellg(), data.end());
    EXPECT_EQ(frame.rgb.size(), size_t{kPageWidth} * kPageHeight * 3);
    return frame;
  }

  // The page's text glyphs (not ruby), in the order they were placed.
  std::vector<ShownGlyph> Glyphs(const JsonValue& dump) const {
    const std::map<uint32_t, std::pair<std::string, int>> names = Legend(dump["BlockNumber"].Int());
    std::vector<ShownGlyph> glyphs;
    for (const JsonValue& run : dump["GlyphRuns"].items) {
      ShownGlyph glyph;
      glyph.x = run["X"].Int();
      glyph.y = run["Y"].Int();
      glyph.group = run["Group"].Int();
      if (run["Bitmap"].type == JsonValue::Type::Object) {
        glyph.memo = true;
      } else {
        const auto it = names.find(static_cast<uint32_t>(run["Bitmap"].Int() - 3));
        if (it == names.end() || it->second.second != 16) continue;  // ruby
        glyph.character = it->second.first;
      }
      glyphs.push_back(glyph);
    }
    return glyphs;
  }

  std::string Text(const JsonValue& dump) const {
    std::string text;
    for (const ShownGlyph& glyph : Glyphs(dump)) text += glyph.memo ? "(memo)" : glyph.character;
    return text;
  }

  // The hit point of the first laid-out glyph of a group.
  std::pair<int, int> HitPointOfGroup(const JsonValue& dump, int group) const {
    for (const JsonValue& item : dump["LayoutItems"].items) {
      if (item["Kind"].Int() == 0 && item["Group"].Int() == group)
        return {item["HitX"].Int(), item["HitY"].Int()};
    }
    ADD_FAILURE() << "no glyph of group " << group << " on the page";
    return {0, 0};
  }

  fs::path SaveFile() const { return saveDir_ / "ユーザー情報.ico"; }

 private:
  static std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Character and pixel size of each glyph record of a demo block.
  std::map<uint32_t, std::pair<std::string, int>> Legend(int block) const {
    const std::string bytes =
        ReadText(fs::path(WASHI_DEMO_GAME_DIR) / "Block" / ("DIV" + std::to_string(block >> 4)) /
                 ("Block" + std::to_string(block) + ".dat"));
    std::map<uint32_t, std::pair<std::string, int>> names;
    if (bytes.size() < 4) return names;
    const size_t length = (size_t{static_cast<uint8_t>(bytes[1])} << 16) |
                          (size_t{static_cast<uint8_t>(bytes[2])} << 8) | static_cast<uint8_t>(bytes[3]);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto entries = ReadBlockLegend(std::span(data + 4, std::min(bytes.size() - 4, length - 3)));
    if (!entries) return names;
    for (const LegendEntry& entry : *entries) {
      if (entry.Tag == 'G') names[entry.Offset] = {entry.Text, entry.Size};
    }
    return names;
  }

  fs::path work_;
  fs::path saveDir_;
  fs::path out_;
  std::string events_;
};

}  // namespace washi::testing
