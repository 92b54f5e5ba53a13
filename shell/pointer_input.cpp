#include <string>

#include "shell/form.h"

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
      platform_.SetCaption(std::to_string(*beneath));
    }
    return;
  }

  if (y >= TitleStripHeight) {
    switch (button) {
      case MouseButton::Left:
        FButtonFlags = 2;
        break;
      case MouseButton::Right:
        FButtonFlags = 1;
        break;
      case MouseButton::Middle:
        FButtonFlags = 3;
        break;
    }
    return;
  }

  if (x > CloseSpotAfter) {
    FQuit = true;
    application_.Terminate();
  }
  FDragging = true;
  FShadowStep = 0;
  if (FRegionState == 1) SetCompactShape();
  FRegionState = 2;
}

void TForm1::FormMouseMove(int32_t /*x*/, int32_t /*y*/) {
  if (!FDragging) return;
  FShadowStep = 0;
  const ScreenPoint pointer = platform_.PointerPosition();
  const ScreenPoint position = platform_.WindowPosition();
  platform_.SetWindowPosition({position.X + pointer.X - FDragX, position.Y + pointer.Y - FDragY});
  FDragX = pointer.X;
  FDragY = pointer.Y;
}

void TForm1::FormMouseUp(MouseButton /*button*/, int32_t /*x*/, int32_t y) {
  FDragging = false;
  if (y < ShadowRefreshBelow && FShadowStep == 0) FShadowStep = 1;
}

}  // namespace washi
