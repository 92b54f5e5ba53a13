#include <string>

#include "player/form.h"

namespace washi {

void TForm1::FormMouseDown(MouseButton button, int32_t x, int32_t y) {
  const ScreenPoint pointer = platform_.PointerPosition();
  FDragX = pointer.X;
  FDragY = pointer.Y;

  if (!IsBlackInChildMap(x, y)) {
    // The shadow, the two top corners and the dog-ear belong to the desktop:
    // the press wakes the window lying there. The press itself is not passed
    // on.
    if (const std::optional<WindowHandle> beneath = platform_.WindowBeneath(pointer)) {
      platform_.ActivateWindow(*beneath);
      // The window has no frame, so its caption is never shown; it is the
      // name other programs read for our window. Naming the woken window
      // there leaves the one trace of a click through that the outside can
      // read (a window list, the desktop tests): the press went through the
      // player, not past a hole in its shape, and it woke that window.
      platform_.SetCaption(std::to_string(*beneath));
    }
    return;
  }

  if (y >= TitleStripHeight) {
    if (LookingBack()) {
      // A press on a page of the past brings the present back, and nothing
      // more: the reader did not aim it at the page now standing.
      ReturnToPresent();
      return;
    }
    // The mouse takes over from the keyboard: this press lands where the
    // pointer is.
    focus_.MouseTookOver();
    switch (button) {
      case MouseButton::Left:
        FButtonFlags = ButtonLeft;
        break;
      case MouseButton::Right:
        FButtonFlags = ButtonRight;
        break;
      case MouseButton::Middle:
        FButtonFlags = ButtonMiddle;
        break;
    }
    return;
  }

  if (x > CloseSpotAfter) {
    FQuit = true;
    application_.Terminate();
  }
  FDragging = true;
  FShadowStep = ShadowIdle;
  ChangeShape(WindowShape::Compact);
}

void TForm1::FormMouseMove(int32_t /*x*/, int32_t /*y*/) {
  if (!FDragging) return;
  FShadowStep = ShadowIdle;
  const ScreenPoint pointer = platform_.PointerPosition();
  const ScreenPoint position = platform_.WindowPosition();
  platform_.SetWindowPosition({position.X + pointer.X - FDragX, position.Y + pointer.Y - FDragY});
  FDragX = pointer.X;
  FDragY = pointer.Y;
}

void TForm1::FormMouseUp(MouseButton /*button*/, int32_t /*x*/, int32_t y) {
  FDragging = false;
  if (y < ShadowRefreshBelow && FShadowStep == ShadowIdle) FShadowStep = ShadowRequested;
}

}  // namespace washi
