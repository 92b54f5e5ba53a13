/*
 * Turns a Windows key message into a KeyStroke: KeyOf maps the virtual key, using the extended bit
 * and Shift where they decide, to a known key or Key::Other, and StrokeOf adds modifiers and
 * repeat.
 */
#include "shell/backend_win32/win32_keys.h"

#include <windows.h>

namespace washi {

namespace {

// Bits of a key message's flags: bit 24 marks an extended key, bit 30 a key already down.
constexpr uint32_t ExtendedKey = 1u << 24;
constexpr uint32_t WasDown = 1u << 30;

Key KeyOf(uint32_t virtualKey, uint32_t flags, uint8_t modifiers) {
  // Top-row and keypad digits both give Digit1 to Digit9: '4' minus '1' is 3, so Digit1 plus 3;
  // zero falls to Other.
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
    case VK_OEM_2:
      // The "/?" key of US-style layouts: a question mark with Shift.
      return (modifiers & ModifierShift) != 0 ? Key::QuestionMark : Key::Other;
    default:
      return Key::Other;
  }
}

}  // namespace

KeyStroke StrokeOf(const KeyMessage& message) {
  KeyStroke stroke;
  stroke.Pressed = KeyOf(message.VirtualKey, message.Flags, message.Modifiers);
  stroke.Modifiers = message.Modifiers;
  // Only a down message for a key already down counts as a repeat; releases never do.
  stroke.Repeat = message.Down && (message.Flags & WasDown) != 0;
  return stroke;
}

}  // namespace washi
