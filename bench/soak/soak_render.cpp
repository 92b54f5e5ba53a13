// A long run of `washi render`: a million turns of a scene that loops through
// text, a choice, pictures fading on three layers and a block change (with
// the save it brings), clicked on every 25th turn. A player left running for
// hours must hold still: its resident memory at the end as at the start, its
// last turns as quick as its first.
//
//   washi_soak [TURNS]            (default 1000000, a multiple of 1000)
//
// The real program runs, as a scene author would run it; it dumps its state
// at every tenth of the turns, and the time each dump was written gives the
// turns a second of that tenth. Its resident memory is read from /proc when
// each dump appears.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/blockwriter/block_writer.h"

extern char** environ;

namespace {

using washi::BlockWriter;
using washi::GlyphSpec;
using washi::PictureSpec;

constexpr int Tenths = 10;
constexpr int TurnsAPage = 25;  // a click, then the page fades in
// After the last tenth the program goes on for a while, so that its memory at
// the end can be read while it still runs.
constexpr int TailTurns = 1000;

// A 24 x 24 glyph with ink in a pattern of its own.
GlyphSpec Glyph(int shape) {
  GlyphSpec glyph;
  glyph.Advance = 24;
  glyph.BytesPerRow = 12;
  glyph.Rows = 24;
  for (int i = 0; i < 12 * 24; ++i) glyph.Ink.push_back(static_cast<uint8_t>((i * 37 + shape * 53) & 0xFF));
  return glyph;
}

// Colour bands on a transparent frame.
PictureSpec Picture(int16_t width, int16_t height, int seed) {
  PictureSpec picture;
  picture.Width = width;
  picture.Height = height;
  for (int i = 1; i < 64; ++i) picture.Palette[i] = static_cast<uint16_t>((i * 1021 + seed * 77) & 0x7FFF);
  std::vector<uint8_t> indices;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      indices.push_back(static_cast<uint8_t>(edge ? 0 : 1 + (x / 5 + y / 7 + seed) % 63));
    }
  }
  picture.Runs = washi::EncodePictureRuns(indices);
  return picture;
}

// Two pages, then block `next`. The first page opens with a choice, so that
// its first glyph stands where every first page's does; the second page
// follows a click anywhere.
std::vector<uint8_t> SoakBlock(int seed, uint8_t next) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  const auto chosen = writer.NewLabel();
  writer.Jump(start);
  BlockWriter::Label glyphs[4];
  for (int i = 0; i < 4; ++i) glyphs[i] = writer.Glyph(Glyph(i + seed));
  const auto wide = writer.Picture(Picture(320, 120, seed));
  const auto tall = writer.Picture(Picture(90, 200, seed + 1));
  const auto small = writer.Picture(Picture(40, 40, seed + 2));
  writer.Bind(start);

  writer.LayerLimit(static_cast<uint8_t>(128 + 16 * seed));
  writer.ShowPicture(wide, 40, 30, 16, 0);
  writer.ShowPicture(tall, 500, 40, 8, 1);
  writer.Choice(chosen);
  writer.GlyphRef(glyphs[0]);
  writer.GlyphRef(glyphs[1]);
  writer.Op(washi::OpAlignLeft);
  for (int line = 0; line < 4; ++line) {
    for (int i = 0; i < 12; ++i) writer.GlyphRef(glyphs[(line + i) % 4]);
    writer.Op(line == 3 ? washi::OpAlignLeft : washi::OpAlignJustify);
  }
  writer.Op(washi::OpStop);

  writer.Bind(chosen);
  writer.ShowPicture(small, 300, 250, 32, 2);
  writer.ShowPicture(tall, 60, 100, 4, 0);
  for (int i = 0; i < 9; ++i) writer.GlyphRef(glyphs[(i + 2) % 4]);
  writer.Op(washi::OpAlignCentre);
  writer.Op(washi::OpStop);
  writer.ChangeBlock(next);
  return writer.Finish();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteBlock(const std::filesystem::path& game, int block, const std::vector<uint8_t>& bytes) {
  WriteFile(game / "Block" / "DIV0" / ("Block" + std::to_string(block) + ".dat"),
            std::string(bytes.begin(), bytes.end()));
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts `washi render` on the game with an events file; its output and
// errors go to a log.
pid_t StartRender(const std::filesystem::path& work, const std::string& events) {
  WriteFile(work / "events.txt", events);
  const std::string executable = WASHI_EXECUTABLE_PATH;
  const std::string game = (work / "game").string();
  const std::string out = (work / "out").string();
  const std::string saves = (work / "saves").string();
  const std::string eventsFile = (work / "events.txt").string();
  const std::string log = (work / "render.log").string();
  std::filesystem::create_directories(saves);
  std::vector<std::string> arguments = {executable, "render",   game,         "--out", out,
                                        "--events", eventsFile, "--save-dir", saves};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = -1;
  const int failed = posix_spawn(&child, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + executable);
  return child;
}

bool Finished(pid_t child, int& status) {
  return waitpid(child, &status, WNOHANG) == child;
}

// A field of /proc/PID/status in KiB ("VmRSS", "VmHWM"), or nothing.
std::optional<long> ProcessKib(pid_t child, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(child) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(field + ":")) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return std::nullopt;
}

double WrittenAt(const std::filesystem::path& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) return 0;
  return static_cast<double>(status.st_mtim.tv_sec) + static_cast<double>(status.st_mtim.tv_nsec) * 1e-9;
}

// The hit point of the first glyph of the choice (group 1) in a state dump.
bool ChoicePoint(const std::string& dump, int& x, int& y) {
  const size_t items = dump.find("\"LayoutItems\"");
  for (size_t at = dump.find('{', items); items != std::string::npos && at != std::string::npos;
       at = dump.find('{', at + 1)) {
    const std::string item = dump.substr(at, dump.find('}', at) - at);
    const auto number = [&item](const char* key) {
      const size_t found = item.find(key);
      return found == std::string::npos ? -1L
                                        : std::strtol(item.c_str() + found + std::strlen(key), nullptr, 10);
    };
    if (number("\"Group\":") == 1) {
      x = static_cast<int>(number("\"HitX\":"));
      y = static_cast<int>(number("\"HitY\":"));
      return true;
    }
  }
  return false;
}

std::string DumpName(int tenth) {
  return "soak-" + std::to_string(tenth) + ".json";
}

}  // namespace

int main(int argc, char** argv) {
  const long turns = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  if (turns <= 0 || turns % (Tenths * TurnsAPage * 4) != 0) {
    std::fprintf(stderr, "usage: washi_soak [TURNS], a multiple of %d\n", Tenths * TurnsAPage * 4);
    return 2;
  }
  const std::filesystem::path memory = "/dev/shm";
  std::string pattern =
      ((std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path()) /
       "washi-soak-XXXXXX")
          .string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path work = pattern;
  WriteBlock(work / "game", 0, SoakBlock(0, 1));
  WriteBlock(work / "game", 1, SoakBlock(1, 0));

  // Where the choice stands, from a first turn of the real program.
  int status = 0;
  pid_t child = StartRender(work, "turns 1\ndump probe.json\n");
  waitpid(child, &status, 0);
  int x = 0;
  int y = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !ChoicePoint(ReadFile(work / "out/probe.json"), x, y)) {
    std::fprintf(stderr, "washi_soak: the probe run failed; see %s\n", (work / "render.log").c_str());
    return 1;
  }

  std::string events =
      "pointer " + std::to_string(x) + " " + std::to_string(y) + "\nturns 1\ndump " + DumpName(0) + "\n";
  for (int tenth = 1; tenth <= Tenths; ++tenth) {
    for (long page = 0; page < turns / Tenths / TurnsAPage; ++page) {
      events += "press left\nturns " + std::to_string(TurnsAPage) + "\n";
    }
    events += "dump " + DumpName(tenth) + "\n";
  }
  for (int page = 0; page < TailTurns / TurnsAPage; ++page) {
    events += "press left\nturns " + std::to_string(TurnsAPage) + "\n";
  }
  std::printf(
      "washi render: %ld turns of a four-page loop (text, a choice, pictures on three layers,\n"
      "a block change and its save every %d turns), clicked every %d turns\n",
      turns, 2 * TurnsAPage, TurnsAPage);
  std::fflush(stdout);

  const auto started = std::chrono::steady_clock::now();
  child = StartRender(work, events);
  std::vector<long> residentKib(Tenths + 1, -1);
  long peakKib = -1;
  int seen = 0;
  bool done = false;
  while (!done) {
    done = Finished(child, status);
    while (seen <= Tenths && std::filesystem::exists(work / "out" / DumpName(seen))) {
      residentKib[seen] = ProcessKib(child, "VmRSS").value_or(-1);
      if (seen == Tenths) peakKib = ProcessKib(child, "VmHWM").value_or(-1);
      ++seen;
    }
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "washi_soak: washi render failed; see %s\n", (work / "render.log").c_str());
    return 1;
  }

  std::vector<double> rate(Tenths + 1, 0);
  std::printf("%6s %12s %14s\n", "tenth", "turns/s", "resident KiB");
  std::printf("%6s %12s %14ld\n", "start", "", residentKib[0]);
  for (int tenth = 1; tenth <= Tenths; ++tenth) {
    const double took =
        WrittenAt(work / "out" / DumpName(tenth)) - WrittenAt(work / "out" / DumpName(tenth - 1));
    rate[tenth] = took > 0 ? static_cast<double>(turns / Tenths) / took : 0;
    std::printf("%6d %12.0f %14ld\n", tenth, rate[tenth], residentKib[tenth]);
  }
  std::printf("resident memory: %ld KiB at the start, %ld KiB at the end (peak %ld KiB)\n", residentKib[0],
              residentKib[Tenths], peakKib);
  std::printf("turns a second: %.0f in the first tenth, %.0f in the last; %ld turns in %.1f s\n", rate[1],
              rate[Tenths], turns, seconds);
  std::filesystem::remove_all(work);
  return 0;
}
