// `washi render --skip-resting-turns`: the turns of a settled page are left
// out and accounted for afterwards, as the player sleeps through them. Every
// scene of these suites already runs both ways (RenderFixture::Render); the
// cases here show that turns really are left out, and where they may not be.

#include <gtest/gtest.h>

#include <string>

#include "render_fixture.h"
#include "scene_builders.h"

namespace washi {
namespace {

using testing::PatternGlyph;
using testing::RenderFixture;

class RestingTurns : public RenderFixture {
 protected:
  // The turns stepped, from the last line of a run with --skip-resting-turns.
  int64_t SteppedTurns(const std::string& events, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = extra;
    args.push_back("--skip-resting-turns");
    const testing::CommandResult result = Render(events, args);
    EXPECT_EQ(result.status, 0) << result.err;
    const size_t at = result.out.rfind("stepped ");
    if (at == std::string::npos) {
      ADD_FAILURE() << "no count of the turns stepped: " << result.out;
      return -1;
    }
    return std::stoll(result.out.substr(at + 8));
  }
};

std::vector<uint8_t> TwoLinePage(bool caret) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  writer.Jump(start);
  const auto a = writer.Glyph(PatternGlyph(0));
  const auto b = writer.Glyph(PatternGlyph(3));
  writer.Bind(start);
  // A memo page shows the caret where the next memo goes.
  if (caret) writer.Op(OpModeMemo);
  writer.GlyphRef(a);
  writer.GlyphRef(b);
  writer.Op(OpAlignLeft);
  writer.GlyphRef(b);
  writer.Op(OpAlignLeft);
  if (caret) {
    writer.Op(OpMemoPageA);
    writer.Op(OpAlignLeft);
  }
  writer.Op(OpStop);
  return writer.Finish();
}

TEST_F(RestingTurns, ASettledPageIsSteppedOnlyUntilItsTextHasFadedIn) {
  PutBlock(0, TwoLinePage(false));
  // The second line starts four frames after the first and reaches full
  // strength on the twentieth; after that nothing changes.
  const int64_t stepped = SteppedTurns("turns 500\ndump settled.json\n");
  EXPECT_EQ(stepped, 20);
}

// A blinking caret changes the frame every sixteen turns: those turns are
// stepped, the ones in between are not.
TEST_F(RestingTurns, ABlinkingCaretIsSteppedAtEachBlink) {
  PutBlock(0, TwoLinePage(true));
  const int64_t stepped = SteppedTurns("turns 640\ndump caret.json\nsnap caret.png\n");
  EXPECT_GE(stepped, 640 / 16);
  EXPECT_LE(stepped, 640 / 16 + 40);
}

// A turn whose tick is 0 restarts the engine's clock: it is never left out,
// nor is the one after it, and the state comes out as if every turn ran.
TEST_F(RestingTurns, TheClockWrappingToZeroIsSteppedThrough) {
  PutBlock(0, TwoLinePage(false));
  const std::string events = "turns 100\ndump before.json\nturns 20\ndump after.json\nturns 100\n";
  // Turn 110 falls on tick 2^32, which the clock shows as 0.
  const int64_t stepped = SteppedTurns(events, {"--start-tick", "4294965536"});
  EXPECT_LE(stepped, 60);
  EXPECT_EQ(Dump("after.json")["LastTick"].number, 16 * 119 - 1760);
}

TEST_F(RestingTurns, TheOptionIsGivenOnce) {
  PutBlock(0, TwoLinePage(false));
  const testing::CommandResult result =
      RunWashi({"render", gameDir, "--out", outDir, "--skip-resting-turns", "--skip-resting-turns"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("--skip-resting-turns given twice"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace washi
