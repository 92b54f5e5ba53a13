/*
 * Turns X key events into the player's keys and keystrokes. KeyOf maps a fixed set of keysyms,
 * read at levels 0 and 1, to Key values and everything else to Key::Other. StrokeOf adds the Shift
 * and Control state as it stands after the event, plus the repeat flag that the caller gives.
 */
#include "backends/x11/x11_keys.h"

#include <X11/keysym.h>

namespace washi {

Key KeyOf(XKeyEvent& event) {
  // The key as it types without Shift; the keypad's digits are on its
  // second level (the first moves the cursor), whatever Num Lock says.
  const KeySym plain = XLookupKeysym(&event, 0);
  const KeySym shifted = XLookupKeysym(&event, 1);
  // The Key values from Digit1 on are taken as consecutive: XK_5 is 4 past XK_1, so it gives
  // Digit1 + 4.
  if (plain >= XK_1 && plain <= XK_9) return static_cast<Key>(static_cast<int>(Key::Digit1) + (plain - XK_1));
  if (shifted >= XK_KP_1 && shifted <= XK_KP_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (shifted - XK_KP_1));
  switch (plain) {
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return Key::Tab;
    case XK_Return:
      return Key::Return;
    case XK_KP_Enter:
      return Key::KeypadEnter;
    case XK_space:
      return Key::Space;
    case XK_Left:
      return Key::Left;
    case XK_Right:
      return Key::Right;
    case XK_Up:
      return Key::Up;
    case XK_Down:
      return Key::Down;
    case XK_Prior:
      return Key::PageUp;
    case XK_Next:
      return Key::PageDown;
    case XK_m:
      return Key::M;
    case XK_q:
      return Key::Q;
    case XK_F1:
      return Key::F1;
    case XK_F11:
      return Key::F11;
    case XK_question:
      return Key::QuestionMark;
    case XK_slash:
      // The key names what it types without Shift.
      return (event.state & ShiftMask) != 0 ? Key::QuestionMark : Key::Other;
    case XK_Control_L:
    case XK_Control_R:
      return Key::Control;
    default:
      return Key::Other;
  }
}

KeyStroke StrokeOf(XKeyEvent& event, bool repeat) {
  const KeySym plain = XLookupKeysym(&event, 0);
  const bool down = event.type == KeyPress;
  bool shift = (event.state & ShiftMask) != 0;
  bool control = (event.state & ControlMask) != 0;
  // The key that goes down or up sets its own modifier from the event type, so a press of Shift_L
  // gives Shift held and its release gives Shift not held.
  if (plain == XK_Shift_L || plain == XK_Shift_R) shift = down;
  if (plain == XK_Control_L || plain == XK_Control_R) control = down;
  uint8_t modifiers = ModifierNone;
  if (shift) modifiers |= ModifierShift;
  if (control) modifiers |= ModifierControl;
  // A Control key alone gives Key::Control with ModifierControl set on its press and cleared on
  // its release.
  return KeyStroke{KeyOf(event), modifiers, repeat};
}

}  // namespace washi
