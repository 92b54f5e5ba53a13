/*
 * Provides the fixture that the render tests build on. SetUp makes a temporary tree with game,
 * work/run, out and save folders and a flat grey PGM paper; PutBlock writes compiled blocks where
 * the program looks for them. RunWashi starts WASHI_EXECUTABLE as a child process in workDir,
 * sends stdout and stderr to files, and returns the exit status and both texts. Render writes the
 * events file and runs it once. Unless --skip-resting-turns is already among the options, it then
 * runs the same events again with that flag from copies of the out and save folders, and requires
 * the same status, text and files. ExpectGolden compares a snapped PNG with a stored frame and
 * writes a red-marked diff image when they differ.
 */
#include "render_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "files/utf8_path.h"
#include "png/png_file.h"
#include "tests/support/temp_directory.h"

namespace washi::testing {

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(files::Utf8Path(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Copies the folder `from` (ending in '/') to `to` with all it holds. The
// separator goes first: the Windows build's library cannot copy a folder
// named with one at its end.
void CopyFolder(const std::string& from, const std::string& to) {
  // parent_path drops the trailing separator: root + "out/" becomes root + "out", and the whole
  // tree below it is copied.
  std::filesystem::copy(std::filesystem::path(from).parent_path(), std::filesystem::path(to).parent_path(),
                        std::filesystem::copy_options::recursive);
}

}  // namespace

void RenderFixture::SetUp() {
  root = MakeTemporaryFolder("washi-render-");
  // An empty path means the folder could not be made; every other path in the fixture is built on
  // it.
  ASSERT_FALSE(root.empty());
  gameDir = root + "game/";
  workDir = root + "work/run/";
  outDir = root + "out/";
  saveDir = root + "save/";
  paperFile = root + "paper.pgm";
  std::filesystem::create_directories(gameDir);
  std::filesystem::create_directories(workDir);
  std::filesystem::create_directories(saveDir);
  // 640 * 352 bytes of 200 after the P5 header make a flat paper, which the tests see as 228 in
  // snaps.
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
  // Sixteen blocks share a DIV folder: blocks 0 to 15 go under DIV0, and block 17 becomes
  // DIV1/Block17.dat.
  const std::string folder = base + "Block/DIV" + std::to_string(block >> 4) + "/";
  std::filesystem::create_directories(folder);
  PutText(folder + "Block" + std::to_string(block) + ".dat", std::string(bytes.begin(), bytes.end()));
}

void RenderFixture::PutText(const std::string& path, const std::string& text) const {
  // trunc replaces an earlier file of the same name, so a test can rewrite a block or an events
  // file.
  std::ofstream out(files::Utf8Path(path), std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

CommandResult RenderFixture::Render(const std::string& events, const std::vector<std::string>& extra) {
  const std::string eventsFile = root + "events.txt";
  PutText(eventsFile, events);
  // Builds the same argument list for any pair of out and save folders, so the twin differs from
  // the main run only in those folders and the added flag; extra options come last.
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
  // Twin folders left by an earlier Render in the same test are cleared first, so stale files
  // cannot match.
  std::filesystem::remove_all(twinOut);
  std::filesystem::remove_all(twinSave);
  // The copies are taken before the main run, so both runs start from the same saved state and the
  // same existing output.
  if (Exists(outDir)) CopyFolder(outDir, twinOut);
  CopyFolder(saveDir, twinSave);

  const CommandResult result = RunWashi(arguments(outDir, saveDir));
  // A caller that already asked for resting turns to be skipped gets a single run with no
  // comparison.
  if (std::find(extra.begin(), extra.end(), "--skip-resting-turns") != extra.end()) return result;
  std::vector<std::string> twinArgs = arguments(twinOut, twinSave);
  twinArgs.push_back("--skip-resting-turns");
  CommandResult twin = RunWashi(twinArgs);
  ExpectSameRun(result, twin, twinOut, twinSave);
  return result;
}

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Every file under `dir`, by its path below it, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& dir) {
  std::map<std::string, std::string> files;
  // A missing folder yields an empty map, so two runs that both wrote nothing compare equal.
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
  // Checked both ways, so a file missing from either run, or a file with different bytes, is
  // reported by name.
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
  // The text is cut only when the first newline after "stepped " is the last character, meaning
  // the count is the final line.
  if (counted != std::string::npos && twin.out.find('\n', counted) == twin.out.size() - 1)
    twin.out.erase(counted);
  // The twin's folder paths are mapped back to the main ones, so error messages that name files
  // compare equal.
  twin.err = Replaced(Replaced(twin.err, twinOut, outDir), twinSave, saveDir);
  EXPECT_EQ(twin.status, result.status) << "with resting turns left out";
  EXPECT_EQ(twin.out, result.out) << "with resting turns left out";
  EXPECT_EQ(twin.err, result.err) << "with resting turns left out";
  ExpectSameFiles(outDir, twinOut);
  ExpectSameFiles(saveDir, twinSave);
}

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& text) {
  // The first call measures the length in UTF-16 units, and the second converts into a string of
  // that size.
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                                            static_cast<int>(text.size()), nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                      static_cast<int>(wide.size()));
  return wide;
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

HANDLE Inheritable(const std::string& path) {
  // The handle is made inheritable so the child can write to it, and CREATE_ALWAYS truncates the
  // output left by the last run.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

CommandResult RenderFixture::RunWashi(const std::vector<std::string>& args,
                                      const std::vector<std::string>& environment) const {
  const std::string outFile = root + "stdout.txt";
  const std::string errFile = root + "stderr.txt";
  std::wstring commandLine = Quoted(Wide(WASHI_EXECUTABLE));
  for (const std::string& arg : args) commandLine += L" " + Quoted(Wide(arg));
  // The added entries first: a name found twice takes its first value.
  std::wstring block;
  // Each entry ends in a null, and one more null after the last entry ends the block.
  for (const std::string& entry : environment) block.append(Wide(entry)) += L'\0';
  if (const wchar_t* strings = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1)
      block.append(entry) += L'\0';
    FreeEnvironmentStringsW(const_cast<wchar_t*>(strings));
  }
  block += L'\0';

  CommandResult result;
  const HANDLE out = Inheritable(outFile);
  const HANDLE err = Inheritable(errFile);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                     block.data(), Wide(workDir).c_str(), &startup, &process);
  // The parent closes its own copies at once; the child keeps the ones it inherited.
  CloseHandle(out);
  CloseHandle(err);
  if (!started) return result;
  // A runner that hangs is killed rather than hanging the test.
  if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0)
    TerminateProcess(process.hProcess, 128 + 14);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  result.status = static_cast<int>(status);
  result.out = ReadText(outFile);
  result.err = ReadText(errFile);
  return result;
}

#else

CommandResult RenderFixture::RunWashi(const std::vector<std::string>& args,
                                      const std::vector<std::string>& environment) const {
  const std::string outFile = root + "stdout.txt";
  const std::string errFile = root + "stderr.txt";
  std::vector<std::string> argumentTexts = {WASHI_EXECUTABLE};
  argumentTexts.insert(argumentTexts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into argumentTexts, which must stay unchanged until execv copies the strings.
  for (std::string& text : argumentTexts) argv.push_back(text.data());
  argv.push_back(nullptr);
  // putenv keeps the pointer it is given rather than a copy, so these strings must outlive the
  // call; the child's copy of memory does.
  std::vector<std::string> environmentTexts = environment;

  const pid_t child = ::fork();
  if (child == 0) {
    // A runner that hangs is killed rather than hanging the test.
    ::alarm(120);
    for (std::string& entry : environmentTexts) ::putenv(entry.data());
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 126 marks a failed redirect or chdir, and 127 a failed execv, following the shell's
    // convention.
    if (out < 0 || err < 0 || ::chdir(workDir.c_str()) != 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  CommandResult result;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
  // A child killed by a signal reports 128 plus the signal number, as a shell would.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadText(outFile);
  result.err = ReadText(errFile);
  return result;
}

#endif  // _WIN32

JsonValue RenderFixture::Dump(const std::string& name) const {
  // Reads a dump written into outDir and parses it as JSON.
  return ParseJson(ReadText(outDir + name));
}

std::vector<uint8_t> RenderFixture::Bytes(const std::string& path) const {
  std::ifstream in(files::Utf8Path(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool RenderFixture::Exists(const std::string& path) const {
  return std::filesystem::exists(files::Utf8Path(path));
}

void RenderFixture::ExpectGolden(const std::string& snap, const std::string& golden) const {
  const std::string actualPath = outDir + snap;
  const std::string goldenPath = std::string(WASHI_GOLDEN_DIR) + "/" + golden + ".png";
  const char* rebaseline = std::getenv("WASHI_REBASELINE");
  // When WASHI_REBASELINE is set to anything but empty or "0", the snap replaces the golden frame
  // and nothing is compared.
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
    // Every pixel is first faded toward grey: 0 becomes 128 and 255 stays 255. Differing pixels
    // are then painted pure red over this.
    for (int c = 0; c < 3; ++c) diff.pixels[i + c] = static_cast<uint8_t>(128 + expected.pixels[i + c] / 2);
    if (!same) {
      // first holds a pixel index, not a byte index; at width 640, index 6410 is reported as (10,
      // 10).
      if (differing++ == 0) first = i / 3;
      diff.pixels[i] = 255;
      diff.pixels[i + 1] = 0;
      diff.pixels[i + 2] = 0;
    }
  }
  if (differing == 0) return;
  // Diffs go under the current working directory, next to a copy of the actual frame, for
  // inspection after a failure.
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
