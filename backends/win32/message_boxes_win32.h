#pragma once

// The program's message boxes on Windows: the system's own MessageBoxW, each
// on a thread of its own, owned by the form (so it is modal for the form and
// stands above it). The form's thread never blocks in a box's message loop:
// its main loop goes on servicing timers, paint and track notices while a
// box is open, and learns of the answer when it next looks.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace washi {

// Posted to the form's window when a box has been answered: it wakes the
// main loop's wait.
inline constexpr UINT BoxAnsweredMessage = WM_APP + 1;

class MessageBoxes {
 public:
  explicit MessageBoxes(HWND owner) : owner_(owner) {}
  // Closes the boxes still open and waits for their threads.
  ~MessageBoxes();
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  // When no box can be shown (no thread) the text goes to standard error
  // and the box counts as answered.
  int32_t Open(const std::string& text);
  bool IsOpen(int32_t box) const;
  void Close(int32_t box);
  bool AnyOpen() const;
  // Ends the threads of answered boxes; the form's thread calls it from its
  // pump. A box's thread sends messages to the form (the owner is disabled
  // and enabled again from it), so it is never waited for elsewhere.
  void ReapAnswered();

 private:
  struct Box {
    int32_t id = 0;
    std::atomic<bool> answered{false};
    std::atomic<DWORD> threadId{0};
    bool closing = false;
    std::thread thread;
  };

  static void AskToClose(const Box& box);

  HWND owner_;
  std::vector<std::unique_ptr<Box>> boxes_;
  int32_t nextId_ = 1;
};

}  // namespace washi
