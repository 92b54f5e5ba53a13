#include "backends/win32/win32_platform.h"

#include <mmsystem.h>
#include <windowsx.h>

#include <string>

#include "files/wide_text_win32.h"
#include "player/desktop.h"
#include "backends/win32/win32_keys.h"
#include "player/window_geometry.h"

namespace washi {

namespace {

constexpr wchar_t WindowClass[] = L"washi.paper";
constexpr uint32_t White = 0xFFFFFF;
// A move that the window manager reports within this time after one of our
// own is taken as the echo of ours, not as a move of its own (Wine reports
// the X server's view of the window, which lags behind a drag).
constexpr DWORD MoveEchoMs = 500;

uint8_t HeldModifiers() {
  uint8_t modifiers = ModifierNone;
  if ((GetKeyState(VK_SHIFT) & 0x8000) != 0) modifiers |= ModifierShift;
  if ((GetKeyState(VK_CONTROL) & 0x8000) != 0) modifiers |= ModifierControl;
  return modifiers;
}

}  // namespace

Win32Platform::Win32Platform() : position_(StartPosition) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  static const bool registered = [instance] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // No CS_DBLCLKS: a second click is a click like the first.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = &Win32Platform::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = nullptr;  // set on WM_SETCURSOR
    windowClass.lpszClassName = WindowClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
  // Before any window: the window is scaled in whole pixels by the form's
  // own choice (DesktopDotsPerInch), never stretched by the system.
  SetProcessDPIAware();
  // A popup has no frame: the client area is the whole window. As an app
  // window it is in the task bar and the window manager gives it the keyboard.
  if (registered)
    window_ = CreateWindowExW(WS_EX_APPWINDOW, WindowClass, L"washi", WS_POPUP, StartPosition.X,
                              StartPosition.Y, WindowWidth, WindowHeight, nullptr, nullptr, instance, this);
  if (window_ == nullptr) {
    // Without a desktop (a service, Wine without a display) the system may
    // fail without a reason of its own.
    const DWORD error = GetLastError();
    throw DisplayError(
        "cannot open the paper window: " +
        (error != 0 ? files::SystemErrorText(error) : std::string("there is no desktop to show it on")));
  }
  // The main loop sleeps to the millisecond between turns; the system's
  // default timer resolution (15.6 ms) would make a turn of 16 ms take 31.
  timerPeriodSet_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  MakeBacking(WindowWidth, WindowHeight, White);
  boxes_ = std::make_unique<MessageBoxes>(window_);
  arrow_ = LoadCursorW(nullptr, IDC_ARROW);
}

Win32Platform::~Win32Platform() {
  boxes_.reset();
  for (HCURSOR cursor : installed_)
    if (cursor != nullptr) DestroyCursor(cursor);
  if (backingDc_ != nullptr) {
    SelectObject(backingDc_, backingOld_);
    DeleteObject(backing_);
    DeleteDC(backingDc_);
  }
  if (captureDc_ != nullptr) {
    SelectObject(captureDc_, captureOld_);
    DeleteObject(capture_);
    DeleteDC(captureDc_);
  }
  DestroyWindow(window_);
  if (timerPeriodSet_) timeEndPeriod(1);
}

uint32_t Win32Platform::Milliseconds() {
  return timeGetTime();
}

void Win32Platform::SetWindowPosition(ScreenPoint topLeft) {
  position_ = topLeft;
  lastMoveTick_ = timeGetTime();
  movedByUs_ = true;
  SetWindowPos(window_, nullptr, topLeft.X, topLeft.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Platform::SetWindowSize(int32_t width, int32_t height) {
  if (width == backingWidth_ && height == backingHeight_) return;
  SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  MakeBacking(width, height, layout_ == PixelLayout{} ? White : 0);
  paintPending_ = true;
}

void Win32Platform::SetWindowShape(const WindowRegion* region, bool redraw) {
  HRGN shape = nullptr;
  if (region != nullptr) {
    // One call for the whole shape: combining thousands of one-row
    // rectangles one by one takes far longer.
    const size_t count = region->size();
    // Kept between shapes: the shadow sequence changes the shape while a
    // scene plays.
    shapeData_.resize(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
    auto* header = reinterpret_cast<RGNDATAHEADER*>(shapeData_.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = static_cast<DWORD>(count);
    header->nRgnSize = static_cast<DWORD>(count * sizeof(RECT));
    RECT bounds{0, 0, 0, 0};
    auto* rects = reinterpret_cast<RECT*>(shapeData_.data() + sizeof(RGNDATAHEADER));
    for (size_t i = 0; i < count; ++i) {
      const RegionRect& r = (*region)[i];
      rects[i] = RECT{r.Left, r.Top, r.Right, r.Bottom};
      UnionRect(&bounds, &bounds, &rects[i]);
    }
    header->rcBound = bounds;
    shape = ExtCreateRegion(nullptr, static_cast<DWORD>(shapeData_.size()),
                            reinterpret_cast<const RGNDATA*>(shapeData_.data()));
    // An empty shape is a window with nothing of it showing.
    if (shape == nullptr) shape = CreateRectRgn(0, 0, 0, 0);
  }
  // The system owns the region from here on.
  SetWindowRgn(window_, shape, redraw ? TRUE : FALSE);
  if (redraw) paintPending_ = true;
}

std::optional<int32_t> Win32Platform::DesktopDotsPerInch() {
  const HDC screen = GetDC(nullptr);
  const int dotsPerInch = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  if (dotsPerInch <= 0) return std::nullopt;
  return dotsPerInch;
}

bool Win32Platform::SetFullScreen(bool on) {
  if (on == fullScreen_.has_value()) return true;
  if (on) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
    const RECT& area = monitor.rcMonitor;
    const PixelSize size{area.right - area.left, area.bottom - area.top};
    beforeFullScreen_ = position_;
    position_ = {area.left, area.top};
    lastMoveTick_ = timeGetTime();
    movedByUs_ = true;
    SetWindowPos(window_, HWND_TOP, area.left, area.top, size.Width, size.Height, 0);
    MakeBacking(size.Width, size.Height, 0);
    fullScreen_ = size;
  } else {
    fullScreen_.reset();
    // The size comes back with the form's next SetWindowSize.
    SetWindowPosition(beforeFullScreen_);
  }
  paintPending_ = true;
  return true;
}

void Win32Platform::ShowWindow() {
  ::ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetWindowPosition(position_);
  paintPending_ = true;
}

void Win32Platform::SetCaption(const std::string& caption) {
  SetWindowTextW(window_, files::Widen(caption).c_str());
}

ScreenPoint Win32Platform::PointerPosition() {
  if (pressPoint_) return *pressPoint_;
  POINT point{};
  GetCursorPos(&point);
  return {point.x, point.y};
}

bool Win32Platform::EscapeDown() {
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

bool Win32Platform::WindowIsActive() {
  return GetForegroundWindow() == window_;
}

bool Win32Platform::ThreadHasActiveWindow() {
  // The message boxes run on threads of their own, so "ours" is this
  // process's.
  const HWND active = GetForegroundWindow();
  if (active == nullptr) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(active, &process);
  return process == GetCurrentProcessId();
}

void Win32Platform::ShowCursor() {
  // The system counts showings: show once.
  if (cursorShown_) return;
  cursorShown_ = true;
  ::ShowCursor(TRUE);
}

void Win32Platform::WaitForEvents(uint32_t timeoutMs) {
  if (paintPending_ || closePending_ || timeoutMs == 0) return;
  MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void Win32Platform::KeepFormDisabledUnderBoxes() {
  // Each box disables its owner while it is open and enables it when it is
  // answered, even with another box still open over the form.
  const bool boxOpen = boxes_->AnyOpen();
  if (boxOpen == (IsWindowEnabled(window_) != 0)) EnableWindow(window_, boxOpen ? FALSE : TRUE);
}

void Win32Platform::PumpEvents(WindowEvents& events) {
  events_ = &events;
  struct PumpEnd {
    WindowEvents*& events;
    ~PumpEnd() { events = nullptr; }
  } pumpEnd{events_};
  boxes_->ReapAnswered();
  KeepFormDisabledUnderBoxes();
  if (paintPending_) {
    paintPending_ = false;
    ShowBacking(RECT{0, 0, backingWidth_, backingHeight_});
    events.Paint();
  }
  if (closePending_) {
    closePending_ = false;
    events.CloseRequested();
  }
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      events.CloseRequested();
      continue;
    }
    DispatchMessageW(&message);
  }
  boxes_->ReapAnswered();
  KeepFormDisabledUnderBoxes();
  DeliverPointerMove();
}

void Win32Platform::DeliverPointerMove() {
  POINT point{};
  if (!GetCursorPos(&point)) return;
  const ScreenPoint pointer{point.x, point.y};
  if (pointer == lastPointer_) return;
  lastPointer_ = pointer;
  const int32_t x = pointer.X - position_.X;
  const int32_t y = pointer.Y - position_.Y;
  // The form hears of moves over itself, and of every move while a button
  // pressed on it is held (the window has the mouse captured then).
  const bool over = x >= 0 && y >= 0 && x < backingWidth_ && y < backingHeight_;
  if (events_ != nullptr && (over || buttonsHeld_ > 0)) events_->MouseMove(x, y);
}

LRESULT CALLBACK Win32Platform::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* platform = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (platform == nullptr || platform->window_ != window)
    return DefWindowProcW(window, message, wParam, lParam);
  return platform->Handle(message, wParam, lParam);
}

LRESULT Win32Platform::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window_, &paint);
      // The bitmap keeps the last page: show it again, then let the form
      // paint its strips.
      BitBlt(paint.hdc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
             paint.rcPaint.bottom - paint.rcPaint.top, backingDc_, paint.rcPaint.left, paint.rcPaint.top,
             SRCCOPY);
      EndPaint(window_, &paint);
      if (events_ != nullptr) {
        events_->Paint();
      } else {
        paintPending_ = true;
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // The paint covers all of it; erasing first would flicker.
      return 1;
    case WM_CLOSE:
      if (events_ != nullptr) {
        events_->CloseRequested();
      } else {
        closePending_ = true;
      }
      return 0;
    case WM_MOVE:
      // A move of the window manager's own is where the window now is; ours
      // is known already.
      if (!(movedByUs_ && timeGetTime() - lastMoveTick_ < MoveEchoMs))
        position_ = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        UpdateCursor();
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      HandleButton(MouseButton::Left, message == WM_LBUTTONDOWN, lParam);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      HandleButton(MouseButton::Right, message == WM_RBUTTONDOWN, lParam);
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      HandleButton(MouseButton::Middle, message == WM_MBUTTONDOWN, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse (a box, the system): no button of ours
      // is held any more.
      if (reinterpret_cast<HWND>(lParam) != window_) buttonsHeld_ = 0;
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      HandleKey(message == WM_KEYDOWN, wParam, lParam);
      return 0;
    case WM_KILLFOCUS:
      // Ctrl let go elsewhere (in a message box) must not stay held for the
      // form.
      if (controlDown_ && events_ != nullptr) {
        controlDown_ = false;
        events_->KeyUp(KeyStroke{Key::Control, ModifierNone, false});
      }
      return 0;
    case WM_MOUSEWHEEL: {
      if (events_ == nullptr) return 0;
      // Fine-grained wheels send parts of a notch; whole notches go on.
      wheelRemainder_ += GET_WHEEL_DELTA_WPARAM(wParam);
      const int32_t notches = wheelRemainder_ / WHEEL_DELTA;
      wheelRemainder_ -= notches * WHEEL_DELTA;
      if (notches != 0) events_->MouseWheel(notches);
      return 0;
    }
    case BoxAnsweredMessage:
      // Only wakes the wait; the box is looked at in the pump.
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32Platform::HandleButton(MouseButton button, bool down, LPARAM lParam) {
  if (events_ == nullptr) return;
  // A move that happened before the press or release is handled first.
  DeliverPointerMove();
  if (down) {
    if (buttonsHeld_++ == 0) SetCapture(window_);
    const int32_t x = GET_X_LPARAM(lParam);
    const int32_t y = GET_Y_LPARAM(lParam);
    const ScreenPoint at{position_.X + x, position_.Y + y};
    pressPoint_ = at;
    events_->MouseDown(button, x, y);
    pressPoint_.reset();
    // A move since the press is delivered next.
    lastPointer_ = at;
  } else {
    if (buttonsHeld_ > 0 && --buttonsHeld_ == 0) ReleaseCapture();
    // Where the release lies on the window as it stands now: the handlers
    // may have moved the window since the message was sent.
    events_->MouseUp(button, lastPointer_.X - position_.X, lastPointer_.Y - position_.Y);
  }
}

void Win32Platform::HandleKey(bool down, WPARAM wParam, LPARAM lParam) {
  if (events_ == nullptr) return;
  // Asked at every key: the user may switch layouts while the page is open.
  const KeyStroke stroke =
      StrokeOf(KeyMessage{static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam), down, HeldModifiers(),
                          static_cast<uint16_t>(VkKeyScanW(L'?'))});
  if (stroke.Pressed == Key::Control) controlDown_ = down;
  if (down) {
    events_->KeyDown(stroke);
  } else {
    events_->KeyUp(stroke);
  }
}

}  // namespace washi
