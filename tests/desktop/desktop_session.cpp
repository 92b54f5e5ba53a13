/*
 * Runs a private X or Wayland display for the desktop tests, plus the helpers they drive it with.
 * Start launches Xvfb, learns its display number through a pipe and waits for openbox.
 * StartWayland launches weston with XWayland and reads the display from weston's log. Either one
 * fills display_ and folder_, which Run, Spawn and Shoot build on, so one of them must succeed
 * first. The window queries and screenshots all go through Run and parse the output of
 * command-line tools. The destructor ends every process recorded in started_ in reverse order,
 * then removes the scratch folder.
 */
#include "tests/desktop/desktop_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Xvfb gets this process's environment as it is; Spawn builds a filtered copy from it.
extern char** environ;

namespace washi::desktop {

namespace {

// Wraps text in single quotes for the shell and turns each quote inside into '\'', so it's becomes
// 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// Only the exit status of the shell's command -v counts; its output is discarded.
bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Checks at 0, 100 and 200 ms and so on while under ms, then once more after the last sleep: for
// ms 250 that is four checks, and for 0 just one.
bool WaitFor(const std::function<bool()>& condition, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    if (condition()) return true;
    Sleep(100);
  }
  return condition();
}

// Polls every 20 ms without blocking, and the bound is inclusive, so ms 0 still checks once. A
// death by signal maps to 128 plus the signal, so SIGKILL gives 137. A waitpid error, such as a
// pid that is not a child, gives nullopt at once.
std::optional<int> WaitForExit(pid_t pid, int ms) {
  for (int waited = 0; waited <= ms; waited += 20) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0) return std::nullopt;
    Sleep(20);
  }
  return std::nullopt;
}

DesktopSession::~DesktopSession() {
  // The player first, the window manager next, the server last.
  for (auto pid = started_.rbegin(); pid != started_.rend(); ++pid) {
    kill(*pid, SIGTERM);
    // Three seconds of grace after SIGTERM, then SIGKILL and a blocking wait so that no zombie is
    // left.
    if (!WaitForExit(*pid, 3000)) {
      kill(*pid, SIGKILL);
      waitpid(*pid, nullptr, 0);
    }
  }
  // folder_ stays empty when neither start got as far as mkdtemp, and then nothing is removed.
  if (!folder_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
}

// Each early return leaves whyNot set and whatever was started so far in started_ and folder_, for
// the destructor to clean up.
DesktopSession::Started DesktopSession::Start(std::string& whyNot) {
  for (const char* program : {"Xvfb", "openbox", "xdotool", "import", "xsetroot"}) {
    if (!OnPath(program)) {
      whyNot = std::string(program) + " is not installed";
      return Started::ToolMissing;
    }
  }
  char folderTemplate[] = "/tmp/washi-desktop-XXXXXX";
  if (mkdtemp(folderTemplate) == nullptr) {
    whyNot = "cannot make a scratch folder";
    return Started::Failed;
  }
  folder_ = folderTemplate;

  // Xvfb picks a free display number itself and writes it to a pipe.
  int fds[2];
  if (pipe(fds) != 0) {
    whyNot = "no pipe";
    return Started::Failed;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the parent reads the pipe; Xvfb keeps the write end, whose number -displayfd gives it
  // below.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, (folder_ + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  const std::string fd = std::to_string(fds[1]);
  const std::string screen =
      std::to_string(screenSize_.first) + "x" + std::to_string(screenSize_.second) + "x24";
  // With the default size this gives 1280x800x24; serverOptions_ come after the defaults. args
  // points into these strings, so argv must outlive posix_spawnp.
  std::vector<std::string> argv = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
  argv.insert(argv.end(), serverOptions_.begin(), serverOptions_.end());
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t server = 0;
  const int spawned = posix_spawnp(&server, "Xvfb", &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, the read below sees end of file if Xvfb exits before
  // writing, instead of blocking.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    whyNot = "Xvfb did not start";
    return Started::Failed;
  }
  started_.push_back(server);
  std::string number;
  char ch = 0;
  while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  close(fds[0]);
  // An empty number means Xvfb closed the pipe without announcing a display.
  if (number.empty()) {
    whyNot = "Xvfb gave no display number";
    return Started::Failed;
  }
  // Display 99 becomes ":99", the form that Run and Spawn put into DISPLAY.
  display_ = ":" + number;

  // Ready once it has announced itself, its client list and its theme on
  // the root window. On a busy machine a start can stall: try again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Spawn records openbox in started_, so after a successful attempt the destructor stops it.
    const pid_t manager = Spawn({"openbox", "--sm-disable"}, folder_ + "/openbox.log");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string root =
          Run("xprop -root _NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST_STACKING _OB_THEME");
      // xprop prints NAME(TYPE) only for a property that is set, so all three must be present on
      // the root window.
      if (root.find("_NET_SUPPORTING_WM_CHECK(WINDOW)") != std::string::npos &&
          root.find("_NET_CLIENT_LIST_STACKING(WINDOW)") != std::string::npos &&
          root.find("_OB_THEME(") != std::string::npos) {
        return Started::Ready;
      }
      Sleep(40);
    }
    // A stalled attempt is killed, reaped and dropped from started_, so the destructor never
    // signals a pid that was already waited for.
    kill(manager, SIGKILL);
    waitpid(manager, nullptr, 0);
    started_.erase(std::find(started_.begin(), started_.end(), manager));
  }
  // The log holds only the last attempt, since each Spawn truncates it; the current xprop output
  // is added after it.
  std::ifstream log(folder_ + "/openbox.log");
  std::stringstream text;
  text << log.rdbuf();
  whyNot = "openbox did not come up on " + display_ + ": " + text.str() +
           Run("xprop -root _NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST_STACKING _OB_THEME");
  return Started::Failed;
}

// Standard error is thrown away. If popen fails, the result is empty and status is left untouched;
// otherwise status is the exit code, or -1 when the shell did not exit normally.
std::string DesktopSession::Run(const std::string& command, int* status) const {
  const std::string line = "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
  std::FILE* pipe = popen(line.c_str(), "r");
  std::string out;
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), got);
  const int result = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return out;
}

// The child gets the test's own environment without DISPLAY or any name that extra sets. Added to
// it are this session's DISPLAY, LSAN_OPTIONS, SDL_AUDIODRIVER and the extra entries.
pid_t DesktopSession::Spawn(const std::vector<std::string>& argv, const std::string& errFile, bool keep,
                            const std::vector<std::string>& extra) {
  std::vector<std::string> environment;
  std::string leakOptions = "LSAN_OPTIONS=suppressions=" WASHI_DESKTOP_TEST_DIR "/lsan_suppressions.txt";
  auto replaced = [&extra](const char* entry) {
    for (const std::string& mine : extra) {
      // The prefix keeps the '=', so "PATH=x" matches PATH but not PATHEXT.
      const std::string name = mine.substr(0, mine.find('=') + 1);
      if (std::strncmp(entry, name.c_str(), name.size()) == 0) return true;
    }
    return false;
  };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "DISPLAY=", 8) == 0 || replaced(*entry)) continue;
    if (std::strncmp(*entry, "LSAN_OPTIONS=", 13) == 0) {
      // An inherited value is kept and the suppressions are appended: LSAN_OPTIONS=verbosity=1
      // becomes LSAN_OPTIONS=verbosity=1:suppressions=<dir>/lsan_suppressions.txt.
      leakOptions = std::string(*entry) + ":" + leakOptions.substr(13);
      continue;
    }
    environment.emplace_back(*entry);
  }
  environment.push_back("DISPLAY=" + display_);
  environment.push_back(leakOptions);
  // Audio goes to SDL's dummy driver unless extra names SDL_AUDIODRIVER; "SDL_AUDIODRIVER=" then
  // leaves it unset altogether.
  if (std::none_of(extra.begin(), extra.end(),
                   [](const std::string& mine) { return mine.starts_with("SDL_AUDIODRIVER="); }))
    environment.push_back("SDL_AUDIODRIVER=dummy");
  for (const std::string& mine : extra)
    if (mine.back() != '=') environment.push_back(mine);
  std::vector<char*> env;
  for (std::string& entry : environment) env.push_back(entry.data());
  env.push_back(nullptr);
  // posix_spawnp takes char*, so the pointers come from a mutable copy of argv.
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (std::string& arg : copy) args.push_back(arg.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output is discarded, and errFile is truncated on each start.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // As from a terminal, whatever the test runner ignores: a background job
  // of a shell script starts with Ctrl+C ignored.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The default set above takes effect only with this flag.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  // With keep false the child is left out of started_, so the destructor does not end it; a failed
  // spawn records nothing.
  if (keep) started_.push_back(pid);
  return pid;
}

// Sets waylandRuntime_, which makes Shoot take its pixels from the compositor, and leaves display_
// as XWayland's display.
DesktopSession::Started DesktopSession::StartWayland(const std::string& background, std::string& whyNot) {
  for (const char* program : {"weston", "Xwayland", "weston-screenshooter", "convert", "xdotool"}) {
    if (!OnPath(program)) {
      whyNot = std::string(program) + " is not installed";
      return Started::ToolMissing;
    }
  }
  char folderTemplate[] = "/tmp/washi-wayland-XXXXXX";
  if (mkdtemp(folderTemplate) == nullptr) {
    whyNot = "cannot make a scratch folder";
    return Started::Failed;
  }
  folder_ = folderTemplate;
  // The folder is private (mkdtemp), as a runtime folder must be.
  waylandRuntime_ = folder_;
  std::ofstream(folder_ + "/weston.ini")
      << "[shell]\nbackground-color=" << background << "\npanel-position=none\n";
  // The pixman renderer, so that screenshots have pixels; --debug lets the
  // screenshooter in.
  const std::string log = folder_ + "/weston.log";
  // XDG_RUNTIME_DIR points at the scratch folder, where weston makes its washi-test socket, and
  // any inherited WAYLAND_DISPLAY is removed.
  Spawn({"weston", "--config=" + folder_ + "/weston.ini", "--debug", "--backend=headless-backend.so",
         "--use-pixman", "--xwayland", "--width=1280", "--height=800", "--socket=washi-test"},
        log, true, {"XDG_RUNTIME_DIR=" + waylandRuntime_, "WAYLAND_DISPLAY="});
  const bool listening = WaitFor(
      [&] {
        std::ifstream file(log);
        std::stringstream text;
        text << file.rdbuf();
        const std::string said = text.str();
        // The display follows the 29-character marker, and the stream stops at the first
        // whitespace, so a line ending in ":0" yields ":0".
        const size_t at = said.find("xserver listening on display ");
        if (at == std::string::npos) return false;
        std::istringstream(said.substr(at + 29)) >> display_;
        return !display_.empty();
      },
      10000);
  if (!listening) {
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    // On timeout, whyNot carries weston's whole log.
    whyNot = "weston did not start XWayland: " + text.str();
    return Started::Failed;
  }
  // XWayland itself starts with its first client.
  if (!WaitFor(
          [&] { return Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; },
          10000)) {
    whyNot = "XWayland on " + display_ + " has no window manager";
    return Started::Failed;
  }
  return Started::Ready;
}

// Writes the shot as a PPM into the scratch folder and reads it back. Any file that is not binary
// P6 with a maximum of 255, including a missing one, gives an empty Screenshot with Width 0.
Screenshot DesktopSession::Shoot() const {
  const std::string path = folder_ + "/shot.ppm";
  if (!waylandRuntime_.empty()) {
    // The root window of XWayland is black: the compositor takes the shot,
    // into its working folder.
    Run("cd " + Quote(folder_) +
        " && rm -f wayland-screenshot-*.png && XDG_RUNTIME_DIR=" + Quote(waylandRuntime_) +
        " WAYLAND_DISPLAY=washi-test timeout 10 weston-screenshooter && convert wayland-screenshot-*.png "
        "-depth 8 " +
        Quote(path));
  } else {
    Run("import -window root -depth 8 " + Quote(path));
  }
  Screenshot shot;
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  file >> magic >> shot.Width >> shot.Height >> maxValue;
  // Consumes the single whitespace byte that ends the header, before the pixel bytes.
  file.get();
  if (magic != "P6" || maxValue != 255 || shot.Width <= 0) return {};
  // A width of 1280 and a height of 800 need 3,072,000 bytes; any bytes the file lacks stay zero.
  shot.Rgb.resize(static_cast<size_t>(shot.Width) * shot.Height * 3);
  file.read(reinterpret_cast<char*>(shot.Rgb.data()), static_cast<std::streamsize>(shot.Rgb.size()));
  return shot;
}

std::optional<Geometry> DesktopSession::GeometryOf(const std::string& window) const {
  // xdotool --shell prints KEY=value lines. X, Y, WIDTH and HEIGHT must all appear, or the result
  // is nullopt, and atoi turns a value that is not a number into 0.
  const std::string out = Run("xdotool getwindowgeometry --shell " + window);
  Geometry geometry;
  int found = 0;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") geometry.X = value, ++found;
    if (key == "Y") geometry.Y = value, ++found;
    if (key == "WIDTH") geometry.Width = value, ++found;
    if (key == "HEIGHT") geometry.Height = value, ++found;
  }
  if (found != 4) return std::nullopt;
  return geometry;
}

std::vector<std::pair<std::string, Geometry>> DesktopSession::WindowsOf(pid_t pid) const {
  std::vector<std::pair<std::string, Geometry>> windows;
  // xdotool prints one id per line, and a window whose geometry cannot be read is skipped.
  std::istringstream ids(Run("xdotool search --onlyvisible --pid " + std::to_string(pid)));
  std::string id;
  while (ids >> id)
    if (const std::optional<Geometry> geometry = GeometryOf(id)) windows.emplace_back(id, *geometry);
  return windows;
}

std::string DesktopSession::ActiveWindow() const {
  std::string out = Run("xdotool getactivewindow");
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string DesktopSession::NameOf(const std::string& window) const {
  std::string out = Run("xdotool getwindowname " + window);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace washi::desktop
