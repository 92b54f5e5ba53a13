// `washi build` on scene folders: what it writes, and that a failed build
// never leaves a half-built game or harms files it does not own.

#include "tools/compiler/build_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/command_error.h"
#include "png/png_file.h"
#include "tests/compiler/media_fixtures.h"
#include "tests/support/command_status.h"
#include "tools/compiler/scene_files.h"

namespace washi {
namespace {

namespace fs = std::filesystem;

class TemporaryFolder {
 public:
  // mkdtemp replaces the XXXXXX in `pattern` in place, so the buffer must be a writable string.
  // The result is a fresh, uniquely named folder.
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "washi-build-test-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  // Removes the folder and everything in it, whatever a test left behind.
  ~TemporaryFolder() { fs::remove_all(path); }
  fs::path path;
};

void WriteText(const fs::path& file, const std::string& text) {
  // Parent folders are made first. Binary mode passes the bytes through unchanged.
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string ReadAll(const fs::path& file) {
  // Returns the whole file as bytes, or an empty string when the file cannot be opened.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A short 16-bit mono wave file.
void WriteWave(const fs::path& file) {
  // Little-endian encoders for header fields. Each char(v >> n) keeps the low byte of that shift.
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  const std::string samples(200, '\x10');
  // PCM format 1, one channel, 8000 samples a second and 16000 bytes a second (8000 × 2). Block
  // align is 2 and there are 16 bits per sample, so the 200 sample bytes make 100 frames.
  const std::string format = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
  const std::string body =
      "WAVEfmt " + le32(16) + format + "data" + le32(static_cast<uint32_t>(samples.size())) + samples;
  // The RIFF size counts everything after its own field. That is 8 for "WAVEfmt ", 4 for the fmt
  // length, 16 for the format, 8 for the data header and 200 for the samples: 236 in all.
  WriteText(file, "RIFF" + le32(static_cast<uint32_t>(body.size())) + body);
}

void WritePicture(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::vector<uint8_t> pixels(16 * 8 * 4, 0);
  // i steps over whole pixels, and i % 12 is zero on every third pixel (offsets 0, 12, 24 and so
  // on). Those pixels get alpha 0 and the rest get 255, while the colour bytes stay 0.
  for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 3] = i % 12 ? 255 : 0;
  png::WritePng(file.string(), png::Image{16, 8, png::PixelFormat::Rgba, pixels});
}

int Build(std::vector<std::string> words) {
  return testing::ExitStatusOf(RunBuildCommand, std::move(words));
}

// Names in `folder` left behind by a build (its staging folders).
std::vector<std::string> Leftovers(const fs::path& folder) {
  // Staging folders are recognised by ".washi-build-" in their names, so any such name left after
  // a build has leaked.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".washi-build-") != std::string::npos) names.push_back(name);
  }
  return names;
}

class BuildCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene has blocks 0 and 17, a text file that is no block and must not be copied, track 3,
    // and the picture block 0 shows. [loop 3] and [block 17] make block 0 refer to that track and
    // to the other block.
    scene = root.path / "scene";
    game = root.path / "game";
    WriteText(scene / "block0.txt", "[picture art/moon.png layer=1]あ\n[stop]\n[loop 3]\n[block 17]\n");
    WriteText(scene / "block17.txt", "い\n");
    WriteText(scene / "notes.txt", "not a block");
    WriteWave(scene / "track3.wav");
    WritePicture(scene / "art" / "moon.png");
  }

  // Builds the fixture's scene into its game folder and returns the exit status.
  int BuildScene() { return Build({scene.string(), "-o", game.string()}); }

  TemporaryFolder root;
  fs::path scene;
  fs::path game;
};

TEST_F(BuildCommandTest, WritesBlocksAndTracksWhereThePlayerLooks) {
  ASSERT_EQ(BuildScene(), 0);
  // Block 17 lands in DIV1 while block 0 lands in DIV0, so a block's DIV folder depends on its
  // number. The wave track is copied with its bytes unchanged.
  EXPECT_TRUE(fs::is_regular_file(game / "Block" / "DIV0" / "Block0.dat"));
  EXPECT_TRUE(fs::is_regular_file(game / "Block" / "DIV1" / "Block17.dat"));
  EXPECT_EQ(ReadAll(game / "CD" / "Track3.wav"), ReadAll(scene / "track3.wav"));
  EXPECT_FALSE(fs::exists(game / "notes.txt"));
  EXPECT_TRUE(Leftovers(root.path).empty());
}

TEST_F(BuildCommandTest, ADeadEndOnTheWayThroughFailsTheBuildButTheGameIsWritten) {
  // A choice without text: nothing on the page can be clicked.
  WriteText(scene / "block0.txt", "[choice a][/choice]どこへも行けない。\n[stop]\n*a\nおしまい。\n");
  // Status 1 reports the dead end, yet the block file is still written. --no-check skips that
  // check, and the same scene then exits 0.
  EXPECT_EQ(BuildScene(), 1);
  EXPECT_TRUE(fs::is_regular_file(game / "Block" / "DIV0" / "Block0.dat"));
  EXPECT_EQ(Build({scene.string(), "-o", game.string(), "--no-check"}), 0);
}

TEST_F(BuildCommandTest, ABlockNothingEntersIsOnlyAWarning) {
  // Block 5 is entered from no other block. It is still built, and the status stays 0.
  WriteText(scene / "block5.txt", "え\n");
  EXPECT_EQ(BuildScene(), 0);
}

TEST_F(BuildCommandTest, ASecondBuildReplacesTheGame) {
  ASSERT_EQ(BuildScene(), 0);
  const std::string before = ReadAll(game / "Block" / "DIV0" / "Block0.dat");
  WriteText(scene / "block0.txt", "う\n");
  ASSERT_EQ(BuildScene(), 0);
  // The changed block proves the old game was replaced, and no staging folder may remain beside
  // it.
  EXPECT_NE(ReadAll(game / "Block" / "DIV0" / "Block0.dat"), before);
  EXPECT_TRUE(Leftovers(root.path).empty());
}

TEST_F(BuildCommandTest, AFailedBuildLeavesTheOldGameAsItWas) {
  ASSERT_EQ(BuildScene(), 0);
  const std::string before = ReadAll(game / "Block" / "DIV0" / "Block0.dat");
  // An unknown tag in block 17 fails the build. Both block files of the earlier game stay as they
  // were.
  WriteText(scene / "block17.txt", "[bogus]\n");
  EXPECT_EQ(BuildScene(), 1);
  EXPECT_EQ(ReadAll(game / "Block" / "DIV0" / "Block0.dat"), before);
  EXPECT_TRUE(fs::exists(game / "Block" / "DIV1" / "Block17.dat"));
  EXPECT_TRUE(Leftovers(root.path).empty());
}

TEST_F(BuildCommandTest, AFolderHoldingOtherFilesIsNotReplaced) {
  // The game folder holds a file the build did not write. The build is refused with status 1, the
  // file keeps its content and no Block folder is added.
  WriteText(game / "diary.txt", "mine");
  EXPECT_EQ(BuildScene(), 1);
  EXPECT_EQ(ReadAll(game / "diary.txt"), "mine");
  EXPECT_FALSE(fs::exists(game / "Block"));
  EXPECT_TRUE(Leftovers(root.path).empty());
}

TEST_F(BuildCommandTest, AGameFolderNamedWithATrailingSlashIsThatFolder) {
  // One or two trailing slashes name the same folder. Staging folders must appear neither beside
  // the game folder nor inside it.
  EXPECT_EQ(Build({scene.string(), "-o", game.string() + "/"}), 0);
  EXPECT_TRUE(fs::is_regular_file(game / "Block" / "DIV0" / "Block0.dat"));
  EXPECT_EQ(Build({scene.string(), "-o", game.string() + "//"}), 0);
  EXPECT_TRUE(Leftovers(root.path).empty());
  EXPECT_TRUE(Leftovers(game).empty());
}

TEST_F(BuildCommandTest, AGameFolderInANewPlaceIsMadeWithItsParents) {
  // Every missing parent of the game folder is created by the build.
  game = root.path / "deeper" / "still" / "game";
  EXPECT_EQ(BuildScene(), 0);
  EXPECT_TRUE(fs::is_regular_file(game / "Block" / "DIV0" / "Block0.dat"));
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  WriteText(file, std::string(bytes.begin(), bytes.end()));
}

// The failure a build ends with: its message and its listed lines.
cli::CommandError BuildFailure(const fs::path& scene, const fs::path& game) {
  // Calls RunBuildCommand directly instead of through ExitStatusOf, so the thrown CommandError can
  // be examined for its message and Lines. The arguments are locals, so their char pointers stay
  // valid through the call.
  std::string sceneArgument = scene.string();
  std::string gameArgument = game.string();
  std::string option = "-o";
  std::vector<char*> args = {sceneArgument.data(), option.data(), gameArgument.data()};
  try {
    RunBuildCommand(args);
  } catch (const cli::CommandError& error) {
    return error;
  }
  ADD_FAILURE() << "the build succeeded";
  // Reached only after ADD_FAILURE has marked the test failed. The caller then gets an error with
  // an empty message.
  return cli::CommandError(cli::ExitStatus::Done, "");
}

TEST_F(BuildCommandTest, ReadsEveryPictureAndSoundFormatAndWritesWaveTracks) {
  namespace fixtures = scene::fixtures;
  using fixtures::Sound;
  // Pictures in JPEG, WebP and SVG and tracks in Vorbis, FLAC, MP3 and Opus all go in, and each of
  // tracks 3 to 6 must come out as a PCM wave.
  fs::remove(scene / "track3.wav");
  WriteText(scene / "block0.txt",
            "[picture art/a.jpg layer=1][picture art/b.webp layer=2][picture art/c.svg layer=1]あ\n[stop]\n"
            "[loop 3][loop 4][loop 5][loop 6]\n");
  WriteBytes(scene / "art" / "a.jpg", fixtures::JpegBytes(16, 8));
  WriteBytes(scene / "art" / "b.webp", fixtures::WebpBytes(16, 8));
  WriteBytes(scene / "art" / "c.svg", fixtures::SvgBytes("16", "8"));
  WriteBytes(scene / "track3.ogg", fixtures::SoundBytes(Sound::Vorbis, 2, 44100, 4410));
  WriteBytes(scene / "track4.flac", fixtures::SoundBytes(Sound::Flac, 1, 22050, 2205));
  WriteBytes(scene / "track5.mp3", fixtures::SoundBytes(Sound::Mp3, 1, 44100, 4410));
  // A file named .wav that holds another format is read for what it is.
  WriteBytes(scene / "track6.wav", fixtures::SoundBytes(Sound::Opus, 1, 48000, 4800));
  ASSERT_EQ(BuildScene(), 0);
  for (int track = 3; track <= 6; ++track) {
    const std::string wave = ReadAll(game / "CD" / ("Track" + std::to_string(track) + ".wav"));
    // 44 bytes is a plain wave header with no samples, so each track must hold sample data beyond
    // it.
    ASSERT_GT(wave.size(), 44u) << track;
    EXPECT_EQ(wave.substr(0, 4), "RIFF") << track;
    // "WAVE" at offset 8 must be followed at once by the "fmt " chunk, whose format tag begins at
    // offset 20.
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ") << track;
    EXPECT_EQ(wave[20], 1) << track;  // PCM
  }
}

// An author starts from the demo: a copy of its folder builds as it is.
TEST(DemoSceneTest, ACopyOfTheDemoFolderBuildsAsItIs) {
  // WASHI_DEMO_SOURCE_DIR is a compile-time path to the demo's scene folder. The copy is built
  // into a fresh folder and must yield all three tracks.
  TemporaryFolder root;
  const fs::path copy = root.path / "my-scene";
  fs::copy(WASHI_DEMO_SOURCE_DIR, copy, fs::copy_options::recursive);
  ASSERT_EQ(Build({copy.string(), "-o", (root.path / "my-game").string()}), 0);
  for (const char* track : {"Track1.wav", "Track2.wav", "Track3.wav"})
    EXPECT_TRUE(fs::is_regular_file(root.path / "my-game" / "CD" / track)) << track;
}

// Every failed build ends with the same line, whatever went wrong where.
struct SummaryCase {
  // One mistake in the scene folder. The test adds a missing picture in block 17, so every failure
  // holds exactly two errors: the folder's and the compiler's.
  const char* name;
  const char* file;
  const char* content;
  const char* listed;
};

class BuildSummaryTest : public BuildCommandTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(BuildSummaryTest, EndsWithTheCountOfErrors) {
  const SummaryCase& c = GetParam();
  WriteText(scene / c.file, c.content);
  WriteText(scene / "block17.txt", "[picture art/missing.png layer=1]い\n");
  const cli::CommandError failure = BuildFailure(scene, game);
  // The summary counts the errors and states that nothing was written, and the game folder must
  // not exist afterwards.
  EXPECT_EQ(std::string(failure.what()), "2 errors; nothing was written");
  ASSERT_EQ(failure.Lines().size(), 2u);
  const std::string lines = failure.Lines()[0] + "\n" + failure.Lines()[1];
  EXPECT_NE(lines.find(c.listed), std::string::npos) << lines;
  // The folder's mistake did not hide the compiler's.
  EXPECT_NE(lines.find("art/missing.png is missing"), std::string::npos) << lines;
  EXPECT_FALSE(fs::exists(game));
}

// The last case's source bytes are not UTF-8, and the expected line suggests converting them with
// iconv. Case names become test names.
INSTANTIATE_TEST_SUITE_P(
    Folders, BuildSummaryTest,
    ::testing::Values(SummaryCase{"TrackThatIsText", "track2.wav", "not a wave",
                                  "track2.wav: is a text file, not a sound file washi reads"},
                      SummaryCase{"BlockWithLeadingZero", "block01.txt", "あ\n", "without leading zeros"},
                      SummaryCase{"SourceInEucJp", "block1.txt", "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xCA\xB8\n",
                                  "iconv -f EUC-JP -t UTF-8"}),
    [](const auto& param) { return std::string(param.param.name); });

struct FolderCase {
  // The name "-block0.txt" stands for removing block0.txt instead of writing a file.
  const char* name;
  const char* file;
  const char* content;
};

class SceneFolderMistakeTest : public BuildCommandTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(SceneFolderMistakeTest, StopsTheBuild) {
  const FolderCase& c = GetParam();
  if (std::string(c.file) == "-block0.txt") {
    fs::remove(scene / "block0.txt");
  } else {
    WriteText(scene / c.file, c.content);
  }
  // Each of these mistakes fails the build with status 1 and leaves no game folder at all.
  EXPECT_EQ(BuildScene(), 1);
  EXPECT_FALSE(fs::exists(game));
}

INSTANTIATE_TEST_SUITE_P(Folders, SceneFolderMistakeTest,
                         ::testing::Values(FolderCase{"NoBlockZero", "-block0.txt", ""},
                                           FolderCase{"LeadingZero", "block01.txt", "あ\n"},
                                           FolderCase{"BlockAbove255", "block300.txt", "あ\n"},
                                           FolderCase{"TrackThatIsNoWave", "track2.wav", "not a wave"},
                                           FolderCase{"PictureThatIsNoPng", "art/moon.png", "not a picture"}),
                         [](const auto& param) { return std::string(param.param.name); });

// Every track's mistake in one run: a text file with a sound's name and a
// sound cut short are both named before the author fixes either.
TEST_F(BuildCommandTest, EveryTrackMistakeIsReportedInOneRun) {
  // track1.wav holds text, and track2.flac holds only the first half of a real FLAC file. Reading
  // the folder directly must report both, each line starting with its file's path.
  WriteText(scene / "track1.wav", "these are the lyrics, not the song\n");
  const std::vector<uint8_t> flac = scene::fixtures::SoundBytes(scene::fixtures::Sound::Flac, 1, 8000, 16000);
  WriteText(scene / "track2.flac",
            std::string(flac.begin(), flac.begin() + static_cast<long>(flac.size() / 2)));
  std::vector<scene::Diagnostic> errors;
  scene::ReadSceneFolder(scene.string(), errors);
  std::vector<std::string> lines;
  for (const scene::Diagnostic& error : errors) lines.push_back(error.Text());
  ASSERT_EQ(lines.size(), 2u);
  // rfind(prefix, 0) returns 0 only when the line starts with that prefix.
  EXPECT_EQ(lines[0].rfind((scene / "track1.wav").string() + ": is a text file, not a sound file", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind((scene / "track2.flac").string() + ": is FLAC that ", 0), 0u) << lines[1];
  // Through the command, the same mistakes stop the build before any game folder exists.
  EXPECT_EQ(BuildScene(), 1);
  EXPECT_FALSE(fs::exists(game));
}

// The game is for its readers too: its folders and files are made as the
// user's umask says, as any compiler's output is.
TEST_F(BuildCommandTest, TheGameFolderFollowsTheUmask) {
  struct Case {
    // The expected modes are 0777 for folders and 0666 for files with the umask bits cleared. For
    // example, umask 027 gives 0750 and 0640.
    mode_t umask;
    fs::perms folder;
    fs::perms file;
  };
  const Case cases[] = {{022, fs::perms(0755), fs::perms(0644)},
                        {027, fs::perms(0750), fs::perms(0640)},
                        {077, fs::perms(0700), fs::perms(0600)}};
  // umask returns the previous mask, so this call saves it for the restore at the end. Its own 022
  // is replaced by the first case.
  const mode_t before = ::umask(022);
  for (const Case& c : cases) {
    ::umask(c.umask);
    // Each case builds over the previous case's game, so replaced files must also take the current
    // umask.
    EXPECT_EQ(BuildScene(), 0);
    // Only the permission bits are compared, not the file type.
    const auto mode = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
    EXPECT_EQ(mode(game), c.folder) << std::oct << c.umask;
    EXPECT_EQ(mode(game / "Block" / "DIV0"), c.folder) << std::oct << c.umask;
    EXPECT_EQ(mode(game / "Block" / "DIV0" / "Block0.dat"), c.file) << std::oct << c.umask;
    EXPECT_EQ(mode(game / "CD" / "Track3.wav"), c.file) << std::oct << c.umask;
  }
  ::umask(before);
}

TEST(BuildCommandUsageTest, ExitStatuses) {
  // Help gives 0. Status 2 covers usage mistakes: no scene, no -o or its value, an unknown option,
  // a scene folder that is missing, or a scene that is a file.
  EXPECT_EQ(Build({"--help"}), 0);
  EXPECT_EQ(Build({}), 2);
  EXPECT_EQ(Build({"scene"}), 2);
  EXPECT_EQ(Build({"scene", "-o"}), 2);
  EXPECT_EQ(Build({"scene", "-o", "game", "--fast"}), 2);
  // A scene folder that is not there: nothing to do, as documented.
  EXPECT_EQ(Build({"/nonexistent/scene", "-o", "/nonexistent/game"}), 2);
  TemporaryFolder root;
  WriteText(root.path / "plain-file", "");
  EXPECT_EQ(Build({(root.path / "plain-file").string(), "-o", (root.path / "game").string()}), 2);
  WriteText(root.path / "scene" / "block0.txt", "あ\n");
  // A font that cannot be read is a build failure, status 1, and still leaves no game folder.
  EXPECT_EQ(
      Build({(root.path / "scene").string(), "-o", (root.path / "game").string(), "--font", "/no/font.ttf"}),
      1);
  EXPECT_FALSE(fs::exists(root.path / "game"));
}

}  // namespace
}  // namespace washi
