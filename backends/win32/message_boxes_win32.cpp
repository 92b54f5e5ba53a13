/*
 * Shows each message box on its own thread, so the owner window keeps running. A box stays listed
 * until its thread marks it answered and posts BoxAnsweredMessage to the owner; ReapAnswered then
 * joins and drops it. Closing posts OK to the thread's dialog, repeated until the box is answered.
 */
#include "backends/win32/message_boxes_win32.h"

#include <cstdio>
#include <string_view>
#include <system_error>

#include "files/wide_text_win32.h"

namespace washi {

namespace {

constexpr wchar_t Title[] = L"washi";

BOOL CALLBACK CloseDialog(HWND window, LPARAM) {
  // The box is the thread's dialog; OK is its only button.
  wchar_t className[16] = {};
  // #32770 is the system's dialog class; a longer class name is cut to the buffer and cannot
  // match.
  if (GetClassNameW(window, className, 16) > 0 && std::wstring_view(className) == L"#32770")
    PostMessageW(window, WM_COMMAND, IDOK, 0);
  return TRUE;
}

}  // namespace

MessageBoxes::~MessageBoxes() {
  for (auto& box : boxes_) AskToClose(*box);
  // The closing boxes send their owner messages (it is enabled again): the
  // wait takes them, or the threads would wait for this one.
  for (auto& box : boxes_) {
    // The close request is repeated on each pass, since the thread may not have made its dialog
    // yet; each wait lasts at most 20 ms.
    while (!box->answered.load()) {
      AskToClose(*box);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    if (box->thread.joinable()) box->thread.join();
  }
}

int32_t MessageBoxes::Open(const std::string& text) {
  auto box = std::make_unique<Box>();
  box->id = nextId_++;
  Box* opened = box.get();
  const HWND owner = owner_;
  try {
    opened->thread = std::thread([opened, owner, wide = files::Widen(text)] {
      opened->threadId.store(GetCurrentThreadId());
      MessageBoxW(owner, wide.c_str(), Title, MB_OK | MB_SETFOREGROUND);
      opened->answered.store(true);
      PostMessageW(owner, BoxAnsweredMessage, 0, 0);
    });
  } catch (const std::system_error&) {
    std::fprintf(stderr, "washi: %s\n", text.c_str());
    opened->answered.store(true);
  }
  boxes_.push_back(std::move(box));
  return opened->id;
}

bool MessageBoxes::IsOpen(int32_t id) const {
  // A box asked to close already counts as closed, though its dialog may still be showing.
  for (const auto& box : boxes_)
    if (box->id == id) return !box->closing && !box->answered.load();
  return false;
}

bool MessageBoxes::AnyOpen() const {
  for (const auto& box : boxes_)
    if (!box->answered.load()) return true;
  return false;
}

void MessageBoxes::AskToClose(const Box& box) {
  const DWORD thread = box.threadId.load();
  if (thread != 0 && !box.answered.load()) EnumThreadWindows(thread, CloseDialog, 0);
}

void MessageBoxes::Close(int32_t id) {
  for (auto& box : boxes_) {
    if (box->id != id) continue;
    box->closing = true;
    AskToClose(*box);
  }
}

void MessageBoxes::ReapAnswered() {
  for (size_t i = 0; i < boxes_.size();) {
    Box& box = *boxes_[i];
    if (!box.answered.load()) {
      // Asked to close before its dialog was up: ask again.
      if (box.closing) AskToClose(box);
      ++i;
      continue;
    }
    if (box.thread.joinable()) box.thread.join();
    boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace washi
