#pragma once

// The platform on a Windows desktop: a borderless window of the system's
// own, drawn with GDI from a bitmap of the window's size that keeps the last
// page for repaints; the desktop through GDI and the window list; the
// system's message boxes on threads of their own.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "backends/win32/message_boxes_win32.h"
#include "player/platform.h"

namespace washi {

class Win32Platform final : public Platform {
 public:
  // Makes the (hidden) form window at the start position. Throws
  // DisplayError when no window can be made.
  Win32Platform();
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  ScreenPoint WindowPosition() override { return position_; }
  void SetWindowPosition(ScreenPoint topLeft) override;
  void SetWindowSize(int32_t width, int32_t height) override;
  void SetWindowShape(const WindowRegion* region, bool redraw) override;
  void ShowWindow() override;
  void SetCaption(const std::string& caption) override;
  void DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                  std::ptrdiff_t strideBytes) override;
  void DrawPixelRects(int32_t x, int32_t y, const uint8_t* row0, std::ptrdiff_t strideBytes,
                      const RegionRect* rects, size_t count) override;
  // Inside a press handler, where the press happened: the pointer may have
  // moved on since, and a drag counts from the press.
  ScreenPoint PointerPosition() override;
  bool EscapeDown() override;
  bool WindowIsActive() override;
  bool ThreadHasActiveWindow() override;
  std::optional<WindowHandle> WindowBeneath(ScreenPoint point) override;
  void ActivateWindow(WindowHandle window) override;
  void CaptureScreen(ScreenPoint topLeft, int32_t width, int32_t height, uint8_t* row0,
                     std::ptrdiff_t strideBytes) override;
  void InstallCursor(int32_t number, const CursorImage& image) override;
  void SetCursor(int32_t number) override;
  void ShowCursor() override;
  int32_t OpenMessageBox(const std::string& text) override { return boxes_->Open(text); }
  bool MessageBoxOpen(int32_t box) override { return boxes_->IsOpen(box); }
  void CloseMessageBox(int32_t box) override { boxes_->Close(box); }
  uint32_t Milliseconds() override;
  void PumpEvents(WindowEvents& events) override;
  void WaitForEvents(uint32_t timeoutMs) override;
  // The system's DPI: the program says it draws for it (it scales the
  // window itself, in whole pixels), so the system does not stretch it.
  std::optional<int32_t> DesktopDotsPerInch() override;
  bool SetPixelLayout(const PixelLayout& layout) override;
  // Full screen covers the monitor the window stands on, without asking
  // anyone: a window of ours may take any place and size.
  bool SetFullScreen(bool on) override;
  std::optional<PixelSize> FullScreenSize() override { return fullScreen_; }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void HandleButton(MouseButton button, bool down, LPARAM lParam);
  void HandleKey(bool down, WPARAM wParam, LPARAM lParam);

  // The bitmap behind the window (32 bits a pixel, top-down), made anew at
  // the window's size and filled with one colour.
  void MakeBacking(int32_t width, int32_t height, uint32_t colour);
  // Converts image pixels into the bitmap; false when none of the rectangle
  // lies on the window. `shown` is the part that does, in window pixels.
  bool MakeCaptureSection(int32_t width, int32_t height);
  bool CopyToBacking(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                     std::ptrdiff_t strideBytes, RECT& shown);
  void ShowBacking(const RECT& rect);
  void DeliverPointerMove();
  void UpdateCursor();
  void KeepFormDisabledUnderBoxes();

  HWND window_ = nullptr;
  HDC backingDc_ = nullptr;
  HBITMAP backing_ = nullptr;
  HGDIOBJ backingOld_ = nullptr;
  uint8_t* backingBits_ = nullptr;
  int32_t backingWidth_ = 0;
  int32_t backingHeight_ = 0;
  PixelLayout layout_;
  std::optional<PixelSize> fullScreen_;
  // RGNDATA for SetWindowRgn (its start is aligned for any type).
  std::vector<unsigned char> shapeData_;
  // Where the window stood before it covered the screen.
  ScreenPoint beforeFullScreen_;
  // The capture's own bitmap, kept between captures of one size.
  HDC captureDc_ = nullptr;
  HBITMAP capture_ = nullptr;
  HGDIOBJ captureOld_ = nullptr;
  uint8_t* captureBits_ = nullptr;
  int32_t captureWidth_ = 0;
  int32_t captureHeight_ = 0;

  std::unique_ptr<MessageBoxes> boxes_;
  WindowEvents* events_ = nullptr;  // while PumpEvents runs
  ScreenPoint position_;
  DWORD lastMoveTick_ = 0;
  bool movedByUs_ = false;
  bool paintPending_ = false;
  bool closePending_ = false;
  bool timerPeriodSet_ = false;
  ScreenPoint lastPointer_{-1000000, -1000000};
  std::optional<ScreenPoint> pressPoint_;
  int buttonsHeld_ = 0;
  bool controlDown_ = false;
  int32_t wheelRemainder_ = 0;
  bool cursorShown_ = false;
  static constexpr int CursorSlots = 8;
  HCURSOR installed_[CursorSlots] = {};
  HCURSOR arrow_ = nullptr;
  int32_t currentCursor_ = -1;
};

}  // namespace washi
