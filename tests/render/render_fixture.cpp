#include "render_fixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "png/png_file.h"

namespace washi::testing {

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void RenderFixture::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "washi-render-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root = pattern + "/";
  gameDir = root + "game/";
  workDir = root + "work/run/";
  outDir = root + "out/";
  saveDir = root + "save/";
  paperFile = root + "paper.pgm";
  std::filesystem::create_directories(gameDir);
  std::filesystem::create_directories(workDir);
  std::filesystem::create_directories(saveDir);
  PutText(paperFile, "P5\n640 352\n255\n" + std::string(640 * 352, static_cast<char>(200)));
}

void RenderFixture::TearDown() {
  std::filesystem::remove_all(root);
}

void RenderFixture::PutBlock(uint16_t block, const std::vector<uint8_t>& bytes) {
  PutBlockUnder(gameDir, block, bytes);
}

void RenderFixture::PutBlockUnder(const std::string& base, uint16_t block,
                                  const std::vector<uint8_t>& bytes) {
  const std::string folder = base + "Block/DIV" + std::to_string(block >> 4) + "/";
  std::filesystem::create_directories(folder);
  PutText(folder + "Block" + std::to_string(block) + ".dat", std::string(bytes.begin(), bytes.end()));
}

void RenderFixture::PutText(const std::string& path, const std::string& text) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

CommandResult RenderFixture::Render(const std::string& events, const std::vector<std::string>& extra) {
  const std::string eventsFile = root + "events.txt";
  PutText(eventsFile, events);
  const auto arguments = [&](const std::string& out, const std::string& save) {
    std::vector<std::string> args = {"render", gameDir,   "--out",   out,        "--save-dir",
                                     save,     "--paper", paperFile, "--events", eventsFile};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };

  // Every scene is also run with the turns of a settled page left out, as
  // the player sleeps through them, from the same saved state into folders
  // of its own: it must come out byte for byte the same.
  const std::string twinOut = root + "resting-out/";
  const std::string twinSave = root + "resting-save/";
  std::filesystem::remove_all(twinOut);
  std::filesystem::remove_all(twinSave);
  if (Exists(outDir)) std::filesystem::copy(outDir, twinOut, std::filesystem::copy_options::recursive);
  std::filesystem::copy(saveDir, twinSave, std::filesystem::copy_options::recursive);

  const CommandResult result = RunWashi(arguments(outDir, saveDir));
  if (std::find(extra.begin(), extra.end(), "--skip-resting-turns") != extra.end()) return result;
  std::vector<std::string> twinArgs = arguments(twinOut, twinSave);
  twinArgs.push_back("--skip-resting-turns");
  CommandResult twin = RunWashi(twinArgs);
  ExpectSameRun(result, twin, twinOut, twinSave);
  return result;
}

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Every file under `dir`, by its path below it, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& dir) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(dir)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), dir).string()] = ReadText(entry.path().string());
  }
  return files;
}

void ExpectSameFiles(const std::string& dir, const std::string& twinDir) {
  const std::map<std::string, std::string> files = FilesUnder(dir);
  const std::map<std::string, std::string> twinFiles = FilesUnder(twinDir);
  for (const auto& [name, bytes] : files) {
    const auto twin = twinFiles.find(name);
    if (twin == twinFiles.end()) {
      ADD_FAILURE() << name << " is missing from the run that left resting turns out";
    } else if (twin->second != bytes) {
      ADD_FAILURE() << name << " differs when resting turns are left out";
    }
  }
  for (const auto& [name, bytes] : twinFiles) {
    if (files.count(name) == 0) ADD_FAILURE() << name << " was written only when resting turns were left out";
  }
}

}  // namespace

void RenderFixture::ExpectSameRun(const CommandResult& result, CommandResult twin, const std::string& twinOut,
                                  const std::string& twinSave) const {
  // The twin counts the turns it stepped on its last line.
  const size_t counted = twin.out.rfind("stepped ");
  if (counted != std::string::npos && twin.out.find('\n', counted) == twin.out.size() - 1)
    twin.out.erase(counted);
  twin.err = Replaced(Replaced(twin.err, twinOut, outDir), twinSave, saveDir);
  EXPECT_EQ(twin.status, result.status) << "with resting turns left out";
  EXPECT_EQ(twin.out, result.out) << "with resting turns left out";
  EXPECT_EQ(twin.err, result.err) << "with resting turns left out";
  ExpectSameFiles(outDir, twinOut);
  ExpectSameFiles(saveDir, twinSave);
}

CommandResult RenderFixture::RunWashi(const std::vector<std::string>& args,
                                      const std::vector<std::string>& environment) const {
  const std::string outFile = root + "stdout.txt";
  const std::string errFile = root + "stderr.txt";
  std::vector<std::string> argumentTexts = {WASHI_EXECUTABLE};
  argumentTexts.insert(argumentTexts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : argumentTexts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> environmentTexts = environment;

  const pid_t child = ::fork();
  if (child == 0) {
    // A runner that hangs is killed rather than hanging the test.
    ::alarm(120);
    for (std::string& entry : environmentTexts) ::putenv(entry.data());
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::chdir(workDir.c_str()) != 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  CommandResult result;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadText(outFile);
  result.err = ReadText(errFile);
  return result;
}

JsonValue RenderFixture::Dump(const std::string& name) const {
  return ParseJson(ReadText(outDir + name));
}

std::vector<uint8_t> RenderFixture::Bytes(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool RenderFixture::Exists(const std::string& path) const {
  return std::filesystem::exists(path);
}

void RenderFixture::ExpectGolden(const std::string& snap, const std::string& golden) const {
  const std::string actualPath = outDir + snap;
  const std::string goldenPath = std::string(WASHI_GOLDEN_DIR) + "/" + golden + ".png";
  const char* rebaseline = std::getenv("WASHI_REBASELINE");
  if (rebaseline != nullptr && rebaseline[0] != '\0' && std::string(rebaseline) != "0") {
    std::filesystem::copy_file(actualPath, goldenPath, std::filesystem::copy_options::overwrite_existing);
    std::cout << "[ REBASELINED ] " << goldenPath << "\n";
    return;
  }
  if (!Exists(goldenPath)) {
    ADD_FAILURE() << "no golden frame " << goldenPath << "; make it with scripts/rebaseline-goldens.sh";
    return;
  }
  const png::Image actual = png::ReadPng(actualPath, png::PixelFormat::Rgb);
  const png::Image expected = png::ReadPng(goldenPath, png::PixelFormat::Rgb);
  ASSERT_EQ(actual.width, expected.width) << golden;
  ASSERT_EQ(actual.height, expected.height) << golden;

  // Differing pixels in red over a faded copy of the expected frame.
  png::Image diff = expected;
  size_t differing = 0;
  size_t first = 0;
  for (size_t i = 0; i < actual.pixels.size(); i += 3) {
    const bool same = actual.pixels[i] == expected.pixels[i] &&
                      actual.pixels[i + 1] == expected.pixels[i + 1] &&
                      actual.pixels[i + 2] == expected.pixels[i + 2];
    for (int c = 0; c < 3; ++c) diff.pixels[i + c] = static_cast<uint8_t>(128 + expected.pixels[i + c] / 2);
    if (!same) {
      if (differing++ == 0) first = i / 3;
      diff.pixels[i] = 255;
      diff.pixels[i + 1] = 0;
      diff.pixels[i + 2] = 0;
    }
  }
  if (differing == 0) return;
  const std::filesystem::path diffDir = std::filesystem::current_path() / "golden-diffs";
  std::filesystem::create_directories(diffDir);
  const std::string diffPath = (diffDir / (golden + ".diff.png")).string();
  const std::string actualCopy = (diffDir / (golden + ".actual.png")).string();
  png::WritePng(diffPath, diff);
  std::filesystem::copy_file(actualPath, actualCopy, std::filesystem::copy_options::overwrite_existing);
  ADD_FAILURE() << "frame " << snap << " differs from golden " << goldenPath << " in " << differing
                << " pixels, first at (" << first % actual.width << ", " << first / actual.width << ").\n"
                << "  diff image (differences in red): " << diffPath << "\n"
                << "  actual frame: " << actualCopy << "\n"
                << "  if the change is intended: scripts/rebaseline-goldens.sh";
}

}  // namespace washi::testing
