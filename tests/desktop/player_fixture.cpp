/*
 * Writes fixture games as a Block0.dat made with the block writer, reads the page, its ink and the
 * shadow from screenshots, and runs the player for each desktop test. SetUp must run first: it
 * starts the session and fixes the game and error file paths inside the session's folder.
 * StartPlayer then writes the game, launches `washi play` and keeps its pid and paper window id,
 * which the wait helpers use. Every wait polls every 50 or 100 ms up to a bound in milliseconds
 * and returns what it last saw rather than failing, so each test's own expectations decide.
 */
#include "tests/desktop/player_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "player/artwork.h"
#include "player/form.h"
#include "player/window_geometry.h"
#include "tests/support/wave_file.h"
#include "tools/blockwriter/block_writer.h"

namespace washi::desktop {

namespace {

// The folders are made first, since the stream does not create them; the block is written as raw
// bytes.
void WriteBlock0(const std::string& gameDir, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(gameDir + "/Block/DIV0");
  std::ofstream(gameDir + "/Block/DIV0/Block0.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void WriteStillPage(const std::string& gameDir) {
  BlockWriter w;
  const auto glyph = w.Glyph(SolidGlyph(20, 16, 16));
  for (int i = 0; i < 8; ++i) w.GlyphRef(glyph);
  w.Op(OpAlignLeft);  // sets the line at once
  w.Op(OpStop);
  w.Op(OpHalt);
  WriteBlock0(gameDir, w.Finish());
}

void WriteChangingPage(const std::string& gameDir) {
  BlockWriter w;
  const auto small = w.Glyph(SolidGlyph(20, 16, 16));
  const auto large = w.Glyph(SolidGlyph(34, 30, 30, 9));
  const auto top = w.NewLabel();
  w.Bind(top);
  w.Op(OpResetTimer);
  w.Wait(250);
  for (int i = 0; i < 8; ++i) w.GlyphRef(small);
  w.Op(OpAlignLeft);
  w.Op(OpStop);
  w.Op(OpResetTimer);
  w.Wait(250);
  for (int i = 0; i < 4; ++i) w.GlyphRef(large);
  w.Op(OpAlignLeft);
  w.Op(OpStop);
  // The jump back to the top makes the two pages alternate without end, so the scene never halts
  // and a test can watch the page change.
  w.Jump(top);
  WriteBlock0(gameDir, w.Finish());
}

void WriteInvalidOpcode(const std::string& gameDir) {
  BlockWriter w;
  const auto glyph = w.Glyph(SolidGlyph(20, 16, 16));
  for (int i = 0; i < 4; ++i) w.GlyphRef(glyph);
  // A bare byte, not an op, so opcode 1 follows the glyphs directly, with no alignment or stop
  // before it.
  w.Byte(1);
  WriteBlock0(gameDir, w.Finish());
}

void WriteFailingTurn(const std::string& gameDir) {
  BlockWriter w;
  // Only block 0 is written to the game folder, so block 9 is not there to change to.
  w.ChangeBlock(9);
  w.Op(OpStop);
  WriteBlock0(gameDir, w.Finish());
}

void WriteTwoPages(const std::string& gameDir) {
  BlockWriter w;
  const auto small = w.Glyph(SolidGlyph(20, 16, 16));
  const auto large = w.Glyph(SolidGlyph(34, 30, 30));
  for (int i = 0; i < 8; ++i) w.GlyphRef(small);
  w.Op(OpAlignLeft);
  w.Op(OpStop);
  for (int i = 0; i < 4; ++i) w.GlyphRef(large);
  w.Op(OpAlignLeft);
  w.Op(OpStop);
  w.Op(OpHalt);
  WriteBlock0(gameDir, w.Finish());
}

void WriteTwoChoices(const std::string& gameDir) {
  BlockWriter w;
  const auto start = w.NewLabel();
  const auto one = w.NewLabel();
  const auto six = w.NewLabel();
  w.Jump(start);
  const auto small = w.Glyph(SolidGlyph(20, 16, 16));
  const auto large = w.Glyph(SolidGlyph(34, 30, 30));
  w.Bind(start);
  // Each choice's own text is the three small glyphs after it, aligned before the next choice.
  w.Choice(one);
  for (int i = 0; i < 3; ++i) w.GlyphRef(small);
  w.Op(OpAlignLeft);
  w.Choice(six);
  for (int i = 0; i < 3; ++i) w.GlyphRef(small);
  w.Op(OpAlignLeft);
  w.Op(OpStop);
  // Each answer's page leads back to the choices, never to the scene's
  // end: Ctrl goes down a turn before the Q of Ctrl+Q, and held on a page a
  // press passes, it skips on; past the last page that would stop the scene
  // and turn the quit into a failure.
  w.Bind(one);
  w.GlyphRef(large);
  w.Op(OpAlignLeft);
  w.Op(OpStop);
  w.Jump(start);
  w.Bind(six);
  for (int i = 0; i < 6; ++i) w.GlyphRef(large);
  w.Op(OpAlignLeft);
  w.Op(OpStop);
  w.Jump(start);
  WriteBlock0(gameDir, w.Finish());
}

void WriteSavingPage(const std::string& gameDir) {
  BlockWriter w;
  const auto glyph = w.Glyph(SolidGlyph(20, 16, 16));
  for (int i = 0; i < 4; ++i) w.GlyphRef(glyph);
  w.Op(OpAlignLeft);
  w.Op(OpSaveMemos);
  w.Op(OpStop);
  w.Op(OpHalt);
  WriteBlock0(gameDir, w.Finish());
}

void WriteDamagedPage(const std::string& gameDir) {
  BlockWriter w;
  const auto target = w.NewLabel();
  const auto glyph = w.Glyph(SolidGlyph(20, 16, 16));
  for (int i = 0; i < 4; ++i) w.GlyphRef(glyph);
  w.Op(OpAlignLeft);
  // The label table has nine places.
  for (int i = 0; i < 10; ++i) w.Choice(target);
  w.Bind(target);
  w.Op(OpStop);
  WriteBlock0(gameDir, w.Finish());
}

void WriteLoopedTrack(const std::string& gameDir) {
  BlockWriter w;
  // The byte is the track number: track 1, read from the CD/Track1.wav written below.
  w.OpWithByte(OpLoopTrack, 1);
  w.Op(OpStop);
  w.Op(OpHalt);
  WriteBlock0(gameDir, w.Finish());
  std::filesystem::create_directories(gameDir + "/CD");
  constexpr uint32_t Rate = 44100;
  // 44100 / 20 = 2205 frames of two channels, so 4410 samples, all at 3000: 50 ms at one level.
  testing::WriteWave(gameDir + "/CD/Track1.wav", Rate, 16, 2,
                     testing::SampleBytes(std::vector<int16_t>(Rate / 20 * 2, 3000)));
}

// Window rows 16-367 and columns 0-639 at three bytes each, less the 32 by 32 dog-ear: 352 × 640 −
// 1024 = 224256 pixels, 672768 bytes, so comparing two results compares the page byte for byte.
std::vector<uint8_t> PagePixels(const Screenshot& shot, int32_t left, int32_t top) {
  std::vector<uint8_t> pixels;
  for (int32_t y = 16; y < 368; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      // The dog-ear shows the desktop, not the page.
      if (y >= 32 && y < 64 && x >= 592 && x < 624) continue;
      pixels.insert(pixels.end(), shot.At(left + x, top + y), shot.At(left + x, top + y) + 3);
    }
  return pixels;
}

// Counts a pixel only when all three channels are below `below`; the skipped corner is window
// columns 560-639 in rows 16-79. The look-back test waits for 8 × 16 × 16 = 2048 from the eight
// small glyphs.
int32_t InkOnPage(const Screenshot& shot, int32_t left, int32_t top, uint8_t below) {
  int32_t ink = 0;
  for (int32_t y = top + 16; y < top + 368; ++y)
    for (int32_t x = left; x < left + 640; ++x) {
      // The paper's own folded corner is dark at its edge.
      if (x >= left + 560 && y < top + 80) continue;
      const uint8_t* pixel = shot.At(x, y);
      ink += pixel[0] < below && pixel[1] < below && pixel[2] < below;
    }
  return ink;
}

bool ShowsShadowOf(const Screenshot& shot, int32_t x, int32_t y, const uint8_t (&desktop)[3]) {
  // Made once and shared by every call.
  static const IndexedBitmap shading = MakeShading();
  // (x, y) are window coordinates; the window is taken to stand at its start position, and a point
  // off the screen never matches.
  const int32_t screenX = StartPosition.X + x;
  const int32_t screenY = StartPosition.Y + y;
  if (screenX < 0 || screenY < 0 || screenX >= shot.Width || screenY >= shot.Height) return false;
  // The shading value for this window pixel sets how far each desktop channel is darkened.
  const uint8_t m = shading.Row(y)[x];
  const uint8_t* pixel = shot.At(screenX, screenY);
  return pixel[0] == Darken(desktop[0], m) && pixel[1] == Darken(desktop[1], m) &&
         pixel[2] == Darken(desktop[2], m);
}

void StripeTheDesktop(DesktopSession& session) {
  const std::string stripes = session.Folder() + "/stripes.xbm";
  std::ofstream(stripes) << "#define s_width 8\n#define s_height 16\nstatic unsigned char s_bits[] = {\n"
                            "0xff,0xff,0xff,0xff,0xff,0xff,0xff,0xff,0,0,0,0,0,0,0,0};\n";
  // xsetroot tiles the bitmap over the root window in the same two colours that
  // ShadowFollowsTheStripesAtScale2 expects.
  session.Run("xsetroot -bitmap " + stripes + " -fg '#ff8000' -bg '#0040c0'");
}

bool ShadowFollowsTheStripesAtScale2(const Screenshot& shot, int32_t left, int32_t top, std::string& wrong) {
  static const IndexedBitmap shading = MakeShading();
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int32_t y = 0; y < WindowHeight; ++y) points.emplace_back(650, y);
  // Every row of column 650 in the right strip, then the rows of column 100 below the page.
  for (int32_t y = PageBottom; y < WindowHeight; ++y) points.emplace_back(100, y);
  for (const auto& [x, y] : points) {
    const int32_t screenRow = top + 2 * y;
    // The colour comes from the square's top screen row alone, so both rows must carry it even
    // where the stripes change between them: with top 65 and y 3 the square covers rows 71 and 72,
    // and both must show orange darkened.
    const bool orange = screenRow % 16 < 8;
    const uint8_t desktop[3] = {static_cast<uint8_t>(orange ? 0xff : 0x00),
                                static_cast<uint8_t>(orange ? 0x80 : 0x40),
                                static_cast<uint8_t>(orange ? 0x00 : 0xc0)};
    const uint8_t m = shading.Row(y)[x];
    for (int32_t dy = 0; dy < 2; ++dy)
      for (int32_t dx = 0; dx < 2; ++dx) {
        const uint8_t* pixel = shot.At(left + 2 * x + dx, screenRow + dy);
        for (int channel = 0; channel < 3; ++channel)
          if (pixel[channel] != Darken(desktop[channel], m)) {
            wrong = "window pixel " + std::to_string(x) + "," + std::to_string(y);
            return false;
          }
      }
  }
  return true;
}

void PlayerTest::SetUp() {
  std::string whyNot;
  // GTEST_SKIP and FAIL return from SetUp, so the paths below are set only when the desktop is
  // ready.
  switch (session.Start(whyNot)) {
    case DesktopSession::Started::Ready:
      break;
    case DesktopSession::Started::ToolMissing:
      GTEST_SKIP() << "no desktop to test on: " << whyNot;
    case DesktopSession::Started::Failed:
      FAIL() << "the test desktop did not start: " << whyNot;
  }
  gameDir = session.Folder() + "/game";
  errFile = session.Folder() + "/washi.err";
  std::filesystem::create_directories(gameDir);
}

void PlayerTest::LaunchPlayer(const std::string& dir, std::vector<std::string> extra,
                              const std::vector<std::string>& environment) {
  std::vector<std::string> argv = {WASHI_EXECUTABLE, "play", dir};
  // A save folder from the test itself, as a flag or as XDG_DATA_HOME, keeps the default out;
  // otherwise the memo store lands in the session's folder.
  const bool ownSaveFolder =
      std::find(extra.begin(), extra.end(), "--save-dir") != extra.end() ||
      std::any_of(environment.begin(), environment.end(),
                  [](const std::string& entry) { return entry.starts_with("XDG_DATA_HOME="); });
  if (!ownSaveFolder) {
    argv.push_back("--save-dir");
    argv.push_back(session.Folder());
  }
  // The test's own arguments come after the default, after the game folder.
  argv.insert(argv.end(), extra.begin(), extra.end());
  player = session.Spawn(argv, errFile, true, environment);
  ASSERT_GT(player, 0);
}

void PlayerTest::StartPlayer(void (*write)(const std::string&), const std::string& rootColour,
                             std::vector<std::string> extra) {
  write(gameDir);
  session.Run("xsetroot -solid '" + rootColour + "'");
  LaunchPlayer(gameDir, std::move(extra));
  // 656 by 384 is the paper window at scale 1; at scale 2 the tests wait for 1312 by 768.
  window = WaitForWindow(656, 384);
  ASSERT_FALSE(window.empty()) << "no paper window; the player said:\n" << PlayerErrors();
}

// Both look at least once, so that a wait of 0 asks whether it is there now.
std::string PlayerTest::WaitForWindow(int32_t width, int32_t height, int ms) {
  for (int waited = 0;; waited += 50) {
    for (const auto& [id, geometry] : session.WindowsOf(player))
      if (geometry.Width == width && geometry.Height == height) return id;
    if (waited >= ms) return {};
    Sleep(50);
  }
}

std::string PlayerTest::WaitForBox(int ms) {
  for (int waited = 0;; waited += 50) {
    for (const auto& [id, geometry] : session.WindowsOf(player))
      if (id != window && !(geometry.Width == 656 && geometry.Height == 384)) return id;
    if (waited >= ms) return {};
    Sleep(50);
  }
}

Screenshot PlayerTest::WaitForPage(const std::function<bool(const Screenshot&)>& shows, int ms) {
  const int32_t left = StartPosition.X;
  const int32_t top = StartPosition.Y;
  // The first shot only gives the next one something to compare with.
  Screenshot shot = session.Shoot();
  for (int waited = 0; waited < ms; waited += 100) {
    Sleep(100);
    Screenshot next = session.Shoot();
    // Settled means the page did not change across one 100 ms step; a page still fading fails this
    // even when `shows` already holds.
    const bool settled = PagePixels(next, left, top) == PagePixels(shot, left, top);
    shot = std::move(next);
    // On timeout the loop ends with the last shot and no error, so the caller's checks report what
    // was on screen.
    if (settled && shows(shot)) break;
  }
  return shot;
}

std::string PlayerTest::PlayerErrors() const {
  std::ifstream file(errFile);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

Geometry PlayerTest::WaitForPosition(int32_t x, int32_t y, int ms) {
  Geometry geometry;
  for (int waited = 0; waited <= ms; waited += 50) {
    // A failed lookup keeps the last geometry known, which stays default-built if none ever came.
    if (const std::optional<Geometry> now = session.GeometryOf(window)) geometry = *now;
    // The bound uses <=, so a wait of 0 still looks once.
    if (geometry.X == x && geometry.Y == y) break;
    Sleep(50);
  }
  return geometry;
}

bool PlayerTest::WaitForActive(const std::string& id, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (session.ActiveWindow() == id) return true;
    Sleep(50);
  }
  // A last look after the wait, so a wait of 0 still reports whether the window is active now.
  return session.ActiveWindow() == id;
}

void PlayerTest::PointerTo(int32_t x, int32_t y) {
  // --sync makes xdotool return only once the pointer has arrived, so a click that follows lands
  // at this point.
  session.Run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
}

}  // namespace washi::desktop
