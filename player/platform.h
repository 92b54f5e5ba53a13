#pragma once

// What the paper window needs of the machine. The form's logic reaches the
// screen, the pointer, the keyboard, the clock and the event queue only
// through this interface: each back end implements it for the
// player, and a fake implements it for the form's unit tests.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace washi {

// The window's client size; it has no border.
inline constexpr int32_t WindowWidth = 656;
inline constexpr int32_t WindowHeight = 384;

struct ScreenPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// A rectangle of window pixels; Right and Bottom are exclusive.
struct RegionRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend bool operator==(const RegionRect&, const RegionRect&) = default;
};

// A window shape as rectangles row after row (one pixel high, or one
// window pixel scaled up) and left to right within a row, none overlapping.
using WindowRegion = std::vector<RegionRect>;

enum class MouseButton : uint8_t { Left, Right, Middle };

// Screen cursor numbers as the form uses them.
enum CursorNumber : int32_t { CursorArrow = 0, CursorPen = 5 };

// A two-colour cursor: 32 x 32 pixels, each transparent, black or white.
struct CursorImage {
  enum Pixel : uint8_t { Clear = 0, Black = 1, White = 2 };
  static constexpr int32_t Size = 32;
  uint8_t Pixels[Size * Size] = {};
  int32_t HotX = 0;
  int32_t HotY = 0;
};

// The keys the form acts on; every other key arrives as Other. Letters and
// digits are named by the character they type without Shift. Escape is not
// among them: the form reads it system-wide instead (EscapeDown).
enum class Key : uint8_t {
  Other,
  Tab,
  Return,
  KeypadEnter,
  Space,
  Left,
  Right,
  Up,
  Down,
  PageUp,
  PageDown,
  Digit1,  // Digit1..Digit9 follow each other; the keypad's digits too
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  M,
  Q,
  F1,
  F11,
  QuestionMark,  // however the layout makes it (Shift+/ on most)
  Control,       // either Ctrl key
};

enum KeyModifier : uint8_t {
  ModifierNone = 0,
  ModifierShift = 1 << 0,
  ModifierControl = 1 << 1,
};

struct KeyStroke {
  Key Pressed = Key::Other;
  // The modifiers held once this key went down or up: Ctrl's own press
  // carries ModifierControl, its release no longer does.
  uint8_t Modifiers = ModifierNone;
  // Sent again by the keyboard's auto-repeat while the key is held.
  bool Repeat = false;
};

// A size in window pixels.
struct PixelSize {
  int32_t Width = 0;
  int32_t Height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// How the form's pixels lie on the window's own: each form pixel is Scale x
// Scale window pixels, and the form's (0, 0) lies at window pixel Origin.
struct PixelLayout {
  int32_t Scale = 1;
  ScreenPoint Origin;
  friend bool operator==(const PixelLayout&, const PixelLayout&) = default;
};

// How the window's shadow is made: from a capture of the screen behind it,
// or live, by a window with an alpha channel that a compositor blends with
// whatever lies behind it; by default live where a compositor runs.
enum class ShadowPath : uint8_t { ByCompositor, Capture, Live };

// An identifier of another program's top-level window.
using WindowHandle = int64_t;

// Receives what the event pump takes from the queue. Client coordinates are
// window pixels and may lie outside the window while a button is held.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void MouseDown(MouseButton button, int32_t x, int32_t y) = 0;
  virtual void MouseMove(int32_t x, int32_t y) = 0;
  virtual void MouseUp(MouseButton button, int32_t x, int32_t y) = 0;
  // Part of the window needs painting again (it was uncovered or reshaped).
  virtual void Paint() = 0;
  // The window manager or the session asks the program to end.
  virtual void CloseRequested() = 0;
  // Keys, while the form's window has the keyboard; its message boxes take
  // their own keys.
  virtual void KeyDown(const KeyStroke& /*stroke*/) {}
  virtual void KeyUp(const KeyStroke& /*stroke*/) {}
  // The wheel turned over the form by `notches`: positive away from the
  // reader (up), negative towards.
  virtual void MouseWheel(int32_t /*notches*/) {}
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The window: its screen position (the form's Left and Top) and size. A
  // position set here is the position read back at once, whatever the
  // window manager does with it later.
  virtual ScreenPoint WindowPosition() = 0;
  virtual void SetWindowPosition(ScreenPoint topLeft) = 0;
  virtual void SetWindowSize(int32_t width, int32_t height) = 0;
  // Gives the window a shape; nullptr makes it rectangular again. With
  // `redraw` the window is painted again at once: a Paint event follows.
  virtual void SetWindowShape(const WindowRegion* region, bool redraw) = 0;
  virtual void ShowWindow() = 0;
  virtual void SetCaption(const std::string& caption) = 0;

  // Copies `width` x `height` pixels of 24 bits (blue, green, red) to client
  // (x, y) and shows them. `row0` is the top row; `strideBytes` leads from a
  // row to the one below it and may be negative (a bottom-up bitmap).
  virtual void DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                          std::ptrdiff_t strideBytes) = 0;
  // As DrawPixels for several rectangles of one image, shown together (one
  // round trip to the display instead of one each). The image's top-left
  // pixel, at `row0`, goes to client (x, y); the rectangles are in image
  // pixels and must lie inside the image.
  virtual void DrawPixelRects(int32_t x, int32_t y, const uint8_t* row0, std::ptrdiff_t strideBytes,
                              const RegionRect* rects, size_t count) = 0;

  // The pointer in screen pixels, wherever it is.
  virtual ScreenPoint PointerPosition() = 0;
  // True while the Escape key is down, whichever window has the keyboard.
  virtual bool EscapeDown() = 0;
  // Whether the form's window is the active window.
  virtual bool WindowIsActive() = 0;
  // Whether any window of this program (the form or one of its message
  // boxes) is the active window.
  virtual bool ThreadHasActiveWindow() = 0;
  // The highest visible top-level window below the form that contains the
  // screen point, never the form itself; none when there is no such window.
  virtual std::optional<WindowHandle> WindowBeneath(ScreenPoint point) = 0;
  // Brings another program's window to the front and gives it the keyboard.
  virtual void ActivateWindow(WindowHandle window) = 0;
  // Copies the screen's pixels in the rectangle at `topLeft` into 24-bit
  // blue-green-red rows (as DrawPixels). Parts of the rectangle that lie
  // outside the screen come back black.
  virtual void CaptureScreen(ScreenPoint topLeft, int32_t width, int32_t height, uint8_t* row0,
                             std::ptrdiff_t strideBytes) = 0;

  virtual void InstallCursor(int32_t number, const CursorImage& image) = 0;
  // Shows cursor `number` while the pointer is over the form; unknown
  // numbers show the arrow.
  virtual void SetCursor(int32_t number) = 0;
  virtual void ShowCursor() = 0;

  // Opens a message box of our own, modal for the form, with `text` and an
  // OK button; returns at once with an identifier. The pump closes it when
  // the user answers it. Boxes may be stacked.
  virtual int32_t OpenMessageBox(const std::string& text) = 0;
  virtual bool MessageBoxOpen(int32_t box) = 0;
  virtual void CloseMessageBox(int32_t box) = 0;

  // Milliseconds, 32 bits, wrapping.
  virtual uint32_t Milliseconds() = 0;
  // Hands every waiting event to `events` (mouse events only when they
  // concern the form) and returns when the queue is empty. Message box
  // events are handled here too.
  virtual void PumpEvents(WindowEvents& events) = 0;
  // Returns when an event is waiting or `timeoutMs` have passed.
  virtual void WaitForEvents(uint32_t timeoutMs) = 0;
  // What another thread (a sound device's) calls to end a WaitForEvents
  // early; any thread may call it for as long as the platform lives. Empty
  // where the platform's waits need no waking.
  virtual std::function<void()> WakeHook() { return {}; }
  // Runs on the interface thread at every look PumpEvents takes at the
  // events: where a device opened beside the platform delivers what its own
  // threads queued, in step with the events.
  virtual void SetPumpHook(std::function<void()> /*hook*/) {}

  // The window's opacity, for a window made with an alpha channel (where a
  // compositor shows what lies behind it). `opacity` holds one byte a form
  // pixel, WindowWidth x WindowHeight row after row, 255 opaque to 0 clear;
  // colours drawn where it is below 255 count as already multiplied by it
  // (black always fits). It must stay valid until replaced; nullptr makes
  // the window opaque. Whether the window has an alpha channel to set.
  virtual bool SetWindowOpacity(const uint8_t* opacity) { return opacity == nullptr; }

  // Large screens. Every position, size and shape above is in the window's
  // own pixels; a ScaledPlatform over this one maps the form's to them.
  // A platform that cannot do one of these says so and stays as it was.

  // The dots per inch the desktop asks programs to draw at; none when it
  // does not say.
  virtual std::optional<int32_t> DesktopDotsPerInch() { return std::nullopt; }
  // From now on DrawPixels and DrawPixelRects take their coordinates and
  // pixels in the layout's units, and window pixels outside what they draw
  // are black; a Paint event follows. Whether the platform can.
  virtual bool SetPixelLayout(const PixelLayout& layout) { return layout == PixelLayout{}; }
  // Asks for the window to cover the whole screen, or to stand as it stood
  // before; the window manager may take a while, or refuse. Whether the
  // request was made.
  virtual bool SetFullScreen(bool /*on*/) { return false; }
  // The window's size while it covers the screen, whether we asked for that
  // or the window manager did; none while it stands as a window.
  virtual std::optional<PixelSize> FullScreenSize() { return std::nullopt; }
};

}  // namespace washi
