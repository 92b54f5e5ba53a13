#include "tests/desktop/player_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/artwork.h"
#include "shell/form.h"
#include "shell/window_geometry.h"
#include "tools/blockwriter/block_writer.h"

namespace washi::desktop {

namespace {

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
  w.Jump(top);
  WriteBlock0(gameDir, w.Finish());
}

void WriteInvalidOpcode(const std::string& gameDir) {
  BlockWriter w;
  const auto glyph = w.Glyph(SolidGlyph(20, 16, 16));
  for (int i = 0; i < 4; ++i) w.GlyphRef(glyph);
  w.Byte(1);
  WriteBlock0(gameDir, w.Finish());
}

void WriteFailingTurn(const std::string& gameDir) {
  BlockWriter w;
  w.ChangeBlock(9);
  w.Op(OpStop);
  WriteBlock0(gameDir, w.Finish());
}

bool ShowsShadowOf(const Screenshot& shot, int32_t x, int32_t y, const uint8_t (&desktop)[3]) {
  static const IndexedBitmap shading = MakeShading();
  const int32_t screenX = StartPosition.X + x;
  const int32_t screenY = StartPosition.Y + y;
  if (screenX < 0 || screenY < 0 || screenX >= shot.Width || screenY >= shot.Height) return false;
  const uint8_t m = shading.Row(y)[x];
  const uint8_t* pixel = shot.At(screenX, screenY);
  return pixel[0] == Darken(desktop[0], m) && pixel[1] == Darken(desktop[1], m) &&
         pixel[2] == Darken(desktop[2], m);
}

void PlayerTest::SetUp() {
  std::string whyNot;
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

void PlayerTest::LaunchPlayer(const std::string& dir, std::vector<std::string> extra) {
  std::vector<std::string> argv = {WASHI_EXECUTABLE, "play", dir, "--save-dir", session.Folder()};
  argv.insert(argv.end(), extra.begin(), extra.end());
  player = session.Spawn(argv, errFile);
  ASSERT_GT(player, 0);
}

void PlayerTest::StartPlayer(void (*write)(const std::string&), const std::string& rootColour,
                             std::vector<std::string> extra) {
  write(gameDir);
  session.Run("xsetroot -solid '" + rootColour + "'");
  LaunchPlayer(gameDir, std::move(extra));
  window = WaitForWindow(656, 384);
  ASSERT_FALSE(window.empty()) << "no paper window; the player said:\n" << PlayerErrors();
}

std::string PlayerTest::WaitForWindow(int32_t width, int32_t height, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    for (const auto& [id, geometry] : session.WindowsOf(player))
      if (geometry.Width == width && geometry.Height == height) return id;
    Sleep(50);
  }
  return {};
}

std::string PlayerTest::WaitForBox(int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    for (const auto& [id, geometry] : session.WindowsOf(player))
      if (id != window && !(geometry.Width == 656 && geometry.Height == 384)) return id;
    Sleep(50);
  }
  return {};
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
    if (const std::optional<Geometry> now = session.GeometryOf(window)) geometry = *now;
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
  return session.ActiveWindow() == id;
}

void PlayerTest::PointerTo(int32_t x, int32_t y) {
  session.Run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
}

}  // namespace washi::desktop
