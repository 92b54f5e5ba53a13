#pragma once

// The form's keys from a window's key messages.

#include <cstdint>

#include "player/platform.h"

namespace washi {

// What WM_KEYDOWN or WM_KEYUP says: the virtual key, the message's lParam
// (its extended-key and previous-state bits), and the modifiers held as the
// message was sent (GetKeyState at that point).
struct KeyMessage {
  uint32_t VirtualKey = 0;
  uint32_t Flags = 0;  // lParam
  bool Down = true;
  uint8_t Modifiers = ModifierNone;
  // How the keyboard layout types "?", as VkKeyScanW gives it: the virtual
  // key in the low byte, the shift state in the high byte (1 Shift, 2 Ctrl,
  // 4 Alt), 0xFFFF when the layout has none. US-style by default.
  uint16_t QuestionMark = 0x100 | 0xBF;  // Shift + VK_OEM_2
};

KeyStroke StrokeOf(const KeyMessage& message);

}  // namespace washi
