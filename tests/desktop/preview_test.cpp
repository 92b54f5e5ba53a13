// `washi preview` on the real X server: an edited line shows in the next
// frames; a broken line brings up the error box and the old text stays.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

using PreviewTest = PlayerTest;

void SaveSource(const std::string& folder, const std::string& text) {
  // Written beside the file and renamed over it, as many editors save.
  const std::string temporary = folder + "/.block0.txt.tmp";
  std::ofstream(temporary, std::ios::binary) << text;
  std::filesystem::rename(temporary, folder + "/block0.txt");
}

// The band of the window where the first lines of text stand.
std::vector<uint8_t> TextBand(const DesktopSession& session, const std::string& window) {
  const std::optional<Geometry> geometry = session.GeometryOf(window);
  if (!geometry) return {};
  const Screenshot shot = session.Shoot();
  std::vector<uint8_t> band;
  for (int32_t y = geometry->Y + 96; y < geometry->Y + 176 && y < shot.Height; ++y) {
    for (int32_t x = geometry->X + 140; x < geometry->X + 610 && x < shot.Width; ++x) {
      const uint8_t* pixel = shot.At(x, y);
      band.insert(band.end(), pixel, pixel + 3);
    }
  }
  return band;
}

// Waits until the band holds still for half a second and differs from
// `other`; the band then (empty if it never did).
std::vector<uint8_t> SettledBandUnlike(const DesktopSession& session, const std::string& window,
                                       const std::vector<uint8_t>& other) {
  std::vector<uint8_t> last;
  int unchanged = 0;
  const bool settled = WaitFor(
      [&] {
        std::vector<uint8_t> now = TextBand(session, window);
        unchanged = !now.empty() && now == last && now != other ? unchanged + 1 : 0;
        last = std::move(now);
        return unchanged >= 5;  // asked every 100 ms
      },
      Patience);
  return settled ? last : std::vector<uint8_t>{};
}

TEST_F(PreviewTest, AnEditShowsAtOnceAndABrokenLineKeepsTheOldText) {
  const std::string scene = session.Folder() + "/scene";
  std::filesystem::create_directories(scene);
  SaveSource(scene, "あいう\n");
  player = session.Spawn({WASHI_EXECUTABLE, "preview", scene}, errFile);
  ASSERT_GT(player, 0);
  window = WaitForWindow(656, 384);
  ASSERT_FALSE(window.empty()) << "no paper window; the preview said:\n" << PlayerErrors();
  const std::vector<uint8_t> first = SettledBandUnlike(session, window, {});
  ASSERT_FALSE(first.empty());

  SaveSource(scene, "あいうえおかきくけこ\n");
  const std::vector<uint8_t> edited = SettledBandUnlike(session, window, first);
  ASSERT_FALSE(edited.empty()) << "the edited text never showed; the preview said:\n" << PlayerErrors();

  SaveSource(scene, "あいう[stopp]\n");
  const std::string box = WaitForBox();
  ASSERT_FALSE(box.empty()) << PlayerErrors();
  EXPECT_NE(PlayerErrors().find("block0.txt:1:4: unknown command [stopp]"), std::string::npos)
      << PlayerErrors();
  session.Run("xdotool windowactivate --sync " + box + " key Return");
  ASSERT_TRUE(WaitFor([&] { return WaitForBox(0).empty(); }, Patience));
  EXPECT_TRUE(WaitFor([&] { return TextBand(session, window) == edited; }, Patience))
      << "the old text did not stay";
}

// The preview opens its window as `washi play` does: at the scale asked for,
// and full screen with F11.
class PreviewScaleTest : public PlayerTest {
 protected:
  PreviewScaleTest() { session.SetScreenSize(1920, 1200); }
};

TEST_F(PreviewScaleTest, ScaleAndFullScreenAsThePlayerHasThem) {
  const std::string scene = session.Folder() + "/scene";
  std::filesystem::create_directories(scene);
  SaveSource(scene, "あいう\n");
  player = session.Spawn({WASHI_EXECUTABLE, "preview", scene, "--scale", "2"}, errFile);
  ASSERT_GT(player, 0);
  window = WaitForWindow(1312, 768);
  ASSERT_FALSE(window.empty()) << "no window at scale 2; the preview said:\n" << PlayerErrors();
  session.Run("xdotool windowactivate --sync " + window + " key F11");
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::optional<Geometry> geometry = session.GeometryOf(window);
        return geometry && geometry->Width == 1920 && geometry->Height == 1200;
      },
      Patience))
      << "F11 did not fill the screen";
}

// A scene that stops on damaged data shows its box; the preview then ends
// with the failure status, as `washi play` does.
TEST_F(PreviewTest, ASceneStopEndsThePreviewWithStatusOne) {
  const std::string scene = session.Folder() + "/scene";
  const std::string temporary = session.Folder() + "/tmp";
  std::filesystem::create_directories(scene);
  std::filesystem::create_directories(temporary);
  std::ofstream(scene + "/block1.txt", std::ios::binary) << "かきく\n";
  SaveSource(scene, "あいう\n[stop]\n[block 1]\n");
  player = session.Spawn({WASHI_EXECUTABLE, "preview", scene}, errFile, true, {"TMPDIR=" + temporary});
  ASSERT_GT(player, 0);
  window = WaitForWindow(656, 384);
  ASSERT_FALSE(window.empty()) << "no paper window; the preview said:\n" << PlayerErrors();
  // The block the click leads to, damaged in the preview's own game folder.
  std::string block1;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temporary))
    if (entry.path().filename() == "Block1.dat") block1 = entry.path().string();
  ASSERT_FALSE(block1.empty());
  std::ofstream(block1, std::ios::binary | std::ios::trunc) << std::string(64, '\xff');
  session.Run("xdotool mousemove --window " + window + " 300 200 click 1");
  const std::string box = WaitForBox();
  ASSERT_FALSE(box.empty()) << "no box for the damaged block; the preview said:\n" << PlayerErrors();
  session.Run("xdotool windowactivate --sync " + box + " key Return");
  ASSERT_TRUE(WaitFor([&] { return WaitForBox(0).empty(); }, Patience));
  session.Run("xdotool windowactivate --sync " + window + " key ctrl+q");
  const std::optional<int> status = WaitForExit(player, Patience);
  ASSERT_TRUE(status) << "still running after Ctrl+Q";
  EXPECT_EQ(*status, 1) << PlayerErrors();
}

}  // namespace
}  // namespace washi::desktop
