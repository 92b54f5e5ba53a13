/*
 * Turns a window's key message into the form's KeyStroke. A key that types "?" on the current
 * layout with the held modifiers takes precedence; otherwise the virtual key picks a form key. The
 * message's lParam tells the keypad Enter from Return and marks auto-repeats.
 */
#include "backends/win32/win32_keys.h"

#include <windows.h>

namespace washi {

namespace {

// Bit 24 of a key message's lParam: set for extended keys.
constexpr uint32_t ExtendedKey = 1u << 24;
// Bit 30 of lParam: the key was already down before this message.
constexpr uint32_t WasDown = 1u << 30;

// Whether the key with these modifiers types a question mark on the layout.
// AltGr arrives as Ctrl+Alt, so a layout that needs either asks for Ctrl.
bool TypesQuestionMark(uint32_t virtualKey, uint8_t modifiers, uint16_t questionMark) {
  // 0xFFFF means the layout has no key for "?"; otherwise the low byte must name this virtual key.
  if (questionMark == 0xFFFF || virtualKey != (questionMark & 0xFFu)) return false;
  const uint32_t shiftState = questionMark >> 8;
  const bool needsShift = (shiftState & 1u) != 0;
  const bool needsAltGr = (shiftState & 6u) != 0;
  // Both must match exactly: with the default 0x1BF, Shift+VK_OEM_2 is QuestionMark, while
  // Ctrl+Shift+VK_OEM_2 or plain VK_OEM_2 falls through to KeyOf.
  return needsShift == ((modifiers & ModifierShift) != 0) &&
         needsAltGr == ((modifiers & ModifierControl) != 0);
}

Key KeyOf(uint32_t virtualKey, uint32_t flags) {
  // The top row and the keypad both give Digit1 to Digit9; '4' gives Digit1 + 3, and zero has no
  // key of its own (Other).
  if (virtualKey >= '1' && virtualKey <= '9')
    return static_cast<Key>(static_cast<int>(Key::Digit1) + static_cast<int>(virtualKey - '1'));
  if (virtualKey >= VK_NUMPAD1 && virtualKey <= VK_NUMPAD9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + static_cast<int>(virtualKey - VK_NUMPAD1));
  switch (virtualKey) {
    case VK_TAB:
      return Key::Tab;
    case VK_RETURN:
      // The keypad's Enter is the extended Return.
      return (flags & ExtendedKey) != 0 ? Key::KeypadEnter : Key::Return;
    case VK_SPACE:
      return Key::Space;
    case VK_LEFT:
      return Key::Left;
    case VK_RIGHT:
      return Key::Right;
    case VK_UP:
      return Key::Up;
    case VK_DOWN:
      return Key::Down;
    case VK_PRIOR:
      return Key::PageUp;
    case VK_NEXT:
      return Key::PageDown;
    case 'M':
      return Key::M;
    case 'Q':
      return Key::Q;
    case VK_F1:
      return Key::F1;
    case VK_F11:
      return Key::F11;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
      return Key::Control;
    default:
      return Key::Other;
  }
}

}  // namespace

KeyStroke StrokeOf(const KeyMessage& message) {
  KeyStroke stroke;
  stroke.Pressed = TypesQuestionMark(message.VirtualKey, message.Modifiers, message.QuestionMark)
                       ? Key::QuestionMark
                       : KeyOf(message.VirtualKey, message.Flags);
  stroke.Modifiers = message.Modifiers;
  // A key-up always has bit 30 set, so only a down message can count as a repeat.
  stroke.Repeat = message.Down && (message.Flags & WasDown) != 0;
  return stroke;
}

}  // namespace washi
