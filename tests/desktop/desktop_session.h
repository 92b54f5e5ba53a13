#pragma once

// A private X display for one test: Xvfb on a display number it picks
// itself, openbox on it, and the helpers the tests drive it with (shell
// commands with DISPLAY set, screenshots, the player's process).

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace washi::desktop {

struct Screenshot {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Rgb;
  // Red, green and blue of a screen pixel.
  const uint8_t* At(int32_t x, int32_t y) const { return &Rgb[(static_cast<size_t>(y) * Width + x) * 3]; }
};

struct Geometry {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

class DesktopSession {
 public:
  DesktopSession() = default;
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // The screen's size, when it is to be other than 1280 x 800; before Start.
  void SetScreenSize(int32_t width, int32_t height) { screenSize_ = {width, height}; }
  // More arguments for Xvfb (an extension turned off); before Start.
  void SetServerOptions(std::vector<std::string> options) { serverOptions_ = std::move(options); }

  enum class Started { Ready, ToolMissing, Failed };
  // Starts Xvfb and openbox; when it cannot, `whyNot` says why.
  Started Start(std::string& whyNot);
  // Instead: a Wayland session, weston's headless back end with XWayland,
  // its background `background` ("0xAARRGGBB"); the display is XWayland's.
  // Screenshots come from the Wayland compositor.
  Started StartWayland(const std::string& background, std::string& whyNot);
  const std::string& Display() const { return display_; }
  // A scratch folder removed with the session.
  const std::string& Folder() const { return folder_; }

  // Runs a shell command on this display; its standard output.
  std::string Run(const std::string& command, int* status = nullptr) const;
  // Starts a program on this display; its standard error goes to `errFile`.
  // `environment` entries ("NAME=value") are added to or replace the test's
  // own; "NAME=" alone leaves NAME out.
  pid_t Spawn(const std::vector<std::string>& argv, const std::string& errFile, bool keep = true,
              const std::vector<std::string>& environment = {});
  Screenshot Shoot() const;

  // The visible windows of a process, with their geometry.
  std::vector<std::pair<std::string, Geometry>> WindowsOf(pid_t pid) const;
  std::optional<Geometry> GeometryOf(const std::string& window) const;
  std::string ActiveWindow() const;
  std::string NameOf(const std::string& window) const;

 private:
  std::pair<int32_t, int32_t> screenSize_{1280, 800};
  std::vector<std::string> serverOptions_;
  std::string display_;
  std::string folder_;
  std::string waylandRuntime_;  // XDG_RUNTIME_DIR of a Wayland session
  std::vector<pid_t> started_;
};

// Waits for `pid` to end within `ms`; its exit status, or nullopt if it runs on.
std::optional<int> WaitForExit(pid_t pid, int ms);
void Sleep(int ms);
// Asks `condition` every 100 ms until it holds or `ms` have passed; whether
// it held at last.
bool WaitFor(const std::function<bool()>& condition, int ms);

}  // namespace washi::desktop
