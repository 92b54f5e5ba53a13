// The form's keys from the window's key messages.

#include "backends/win32/win32_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace washi {
namespace {

// Bit 24 of a key message's flags, which Windows sets for extended keys: with it VK_RETURN becomes
// Key::KeypadEnter instead of Key::Return, and the arrows, page keys and right Control carry it as
// a real keyboard sends them.
constexpr uint32_t Extended = 1u << 24;
// Bit 30, the key was already down: on a press it makes the stroke a repeat, on a release it does
// not; with bit 31 it forms the release in ControlUpNoLonger.
constexpr uint32_t WasDown = 1u << 30;

// One row: a key message and the stroke expected from it, with a name that becomes the test's
// suffix.
struct KeyCase {
  const char* name;
  // Virtual key, flags, pressed and modifiers, and in the layout rows a fifth value in VkKeyScan's
  // shape for where the question mark sits: low byte the key, high byte 0x1 for Shift, 0x6 for
  // Ctrl+Alt (AltGr, passed as ModifierControl), 0xFFFF for nowhere on the layout.
  KeyMessage message;
  // Only Pressed, Modifiers and Repeat are checked.
  KeyStroke stroke;
};

// Holds no state: each row is a whole test.
class KeyMessages : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMessages, BecomeTheFormsKeys) {
  const KeyCase& c = GetParam();
  // Each message is mapped on its own, so the modifiers expected are the message's own: the
  // Control release passes none and expects none.
  const KeyStroke stroke = StrokeOf(c.message);
  EXPECT_EQ(stroke.Pressed, c.stroke.Pressed);
  EXPECT_EQ(stroke.Modifiers, c.stroke.Modifiers);
  EXPECT_EQ(stroke.Repeat, c.stroke.Repeat);
}

// Keys with no part in the form come out as Key::Other: zero, Escape, A, and Slash without Shift.
// Each case's name names its test, so names must stay unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMessages,
    ::testing::Values(
        KeyCase{"Tab", {VK_TAB, 0, true, ModifierNone}, {Key::Tab, ModifierNone, false}},
        KeyCase{"ShiftTab", {VK_TAB, 0, true, ModifierShift}, {Key::Tab, ModifierShift, false}},
        KeyCase{"Return", {VK_RETURN, 0, true, ModifierNone}, {Key::Return, ModifierNone, false}},
        KeyCase{
            "KeypadEnterIsTheExtendedReturn", {VK_RETURN, Extended, true, 0}, {Key::KeypadEnter, 0, false}},
        KeyCase{"Space", {VK_SPACE, 0, true, 0}, {Key::Space, 0, false}},
        KeyCase{"Left", {VK_LEFT, Extended, true, 0}, {Key::Left, 0, false}},
        KeyCase{"Right", {VK_RIGHT, Extended, true, 0}, {Key::Right, 0, false}},
        KeyCase{"Up", {VK_UP, Extended, true, 0}, {Key::Up, 0, false}},
        KeyCase{"Down", {VK_DOWN, Extended, true, 0}, {Key::Down, 0, false}},
        KeyCase{"PageUp", {VK_PRIOR, Extended, true, 0}, {Key::PageUp, 0, false}},
        KeyCase{"PageDown", {VK_NEXT, Extended, true, 0}, {Key::PageDown, 0, false}},
        KeyCase{"Digit1", {'1', 0, true, 0}, {Key::Digit1, 0, false}},
        KeyCase{"Digit9", {'9', 0, true, 0}, {Key::Digit9, 0, false}},
        KeyCase{"DigitZeroIsNoChoice", {'0', 0, true, 0}, {Key::Other, 0, false}},
        KeyCase{"Keypad1", {VK_NUMPAD1, 0, true, 0}, {Key::Digit1, 0, false}},
        KeyCase{"Keypad9", {VK_NUMPAD9, 0, true, 0}, {Key::Digit9, 0, false}},
        KeyCase{"M", {'M', 0, true, 0}, {Key::M, 0, false}},
        KeyCase{"CtrlQ", {'Q', 0, true, ModifierControl}, {Key::Q, ModifierControl, false}},
        KeyCase{"F1", {VK_F1, 0, true, 0}, {Key::F1, 0, false}},
        KeyCase{"F11", {VK_F11, 0, true, 0}, {Key::F11, 0, false}},
        KeyCase{"ShiftSlashIsQuestionMark",
                {VK_OEM_2, 0, true, ModifierShift},
                {Key::QuestionMark, ModifierShift, false}},
        KeyCase{"SlashAloneIsNot", {VK_OEM_2, 0, true, 0}, {Key::Other, 0, false}},
        // Wherever the layout puts it: German Shift+ß, French Shift+comma,
        // and a layout that types it with AltGr.
        KeyCase{"GermanQuestionMark",
                {VK_OEM_4, 0, true, ModifierShift, 0x100 | VK_OEM_4},
                {Key::QuestionMark, ModifierShift, false}},
        KeyCase{"GermanShiftSlashKeyIsNot",
                {VK_OEM_2, 0, true, ModifierShift, 0x100 | VK_OEM_4},
                {Key::Other, ModifierShift, false}},
        KeyCase{"FrenchQuestionMark",
                {VK_OEM_COMMA, 0, true, ModifierShift, 0x100 | VK_OEM_COMMA},
                {Key::QuestionMark, ModifierShift, false}},
        KeyCase{"AltGrQuestionMark",
                {'M', 0, true, ModifierControl, 0x600 | 'M'},
                {Key::QuestionMark, ModifierControl, false}},
        KeyCase{"ThatKeyWithoutAltGrIsItself", {'M', 0, true, 0, 0x600 | 'M'}, {Key::M, 0, false}},
        KeyCase{"NoQuestionMarkOnTheLayout",
                {VK_OEM_2, 0, true, ModifierShift, 0xFFFF},
                {Key::Other, ModifierShift, false}},
        KeyCase{"ControlDownCarriesControl",
                {VK_CONTROL, 0, true, ModifierControl},
                {Key::Control, ModifierControl, false}},
        KeyCase{"ControlUpNoLonger", {VK_CONTROL, WasDown | 1u << 31, false, 0}, {Key::Control, 0, false}},
        KeyCase{"RightControl",
                {VK_CONTROL, Extended, true, ModifierControl},
                {Key::Control, ModifierControl, false}},
        KeyCase{"HeldKeyRepeats", {VK_SPACE, WasDown, true, 0}, {Key::Space, 0, true}},
        KeyCase{"ReleaseIsNoRepeat", {VK_SPACE, WasDown, false, 0}, {Key::Space, 0, false}},
        // Escape is read system-wide, never as a key of the form.
        KeyCase{"EscapeIsOther", {VK_ESCAPE, 0, true, 0}, {Key::Other, 0, false}},
        KeyCase{"LetterA", {'A', 0, true, 0}, {Key::Other, 0, false}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace washi
