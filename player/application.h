#pragma once

// The program's message loop, as the form sees it: the event pump that runs
// the form's handlers, the form's timers, the modal message box and the
// error box for an exception that escapes a handler. Everything runs on one
// thread; a handler may pump messages again (the main loop does).

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "player/platform.h"

namespace washi {

// A timer of the form: fires its handler every Interval milliseconds while
// enabled. Ticks that fall due while the program is busy are merged into
// one, and a handler that is still running is not started again.
struct FormTimer {
  uint32_t Interval = 0;
  bool Enabled = true;
  std::function<void()> OnTimer;

  uint32_t NextDue = 0;  // set when the application arms the timer
  bool Running = false;
};

class Application {
 public:
  static constexpr int TimerCapacity = 4;

  explicit Application(Platform& platform) : platform_(platform) {}
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The form whose handlers the pump runs; it must outlive the application's
  // loops.
  void SetMainForm(WindowEvents& form) { form_ = &form; }
  // Forgets the form and its timers, before the form goes away.
  void ReleaseMainForm() {
    form_ = nullptr;
    timerCount_ = 0;
  }
  // Timers are served in the order they were added. At most TimerCapacity.
  void AddTimer(FormTimer& timer);
  // Every added timer's first tick falls due one interval from now; no
  // timer fires before this.
  void StartTimers();
  // The timer's next tick falls due at once, and its rhythm goes on from
  // now. Only after StartTimers.
  void MakeDueNow(FormTimer& timer);

  // Runs the handlers of every waiting event, then of every timer that has
  // fallen due, and returns. While a message box is open, presses, moves and
  // releases on the form are dropped; paint, timers and notices go on.
  void ProcessMessages();
  // The message loop: waits for events and timers and handles them until
  // Terminate.
  void Run();
  // Asks the message loop to end; returns at once.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  // Waits until the tick reaches `due`, handling messages as they arrive so
  // that the form's timers keep their pace; returns early on Terminate.
  void WaitUntil(uint32_t due);
  // The same, returning early as soon as `stop` holds after messages were
  // handled.
  void WaitUntil(uint32_t due, const std::function<bool()>& stop);

  // A modal box with `text`; returns once the user has answered it (or the
  // program is ending), having served everything but the form's mouse
  // input meanwhile.
  void ShowMessage(const std::string& text);
  // The error box for an exception that escaped a handler; the text also
  // goes to standard error, and the run counts as failed.
  void ShowException(const std::exception& error);
  // Something went wrong that the reader has been told of in a box; the
  // program is to end with the failure status.
  void RecordFailure() { failed_ = true; }
  bool Failed() const { return failed_; }

  // Whether a box of ShowMessage is still open. The form takes no presses,
  // moves or releases meanwhile; once the last box is answered it takes
  // them again at once, even later in the same pump.
  bool ModalBoxOpen() const;

  // Which pass over the due timers is running: each pass has its own
  // number, and 0 means none is. Handlers that fire in the same pass may
  // share what they asked the machine instead of asking again.
  uint64_t TimerPass() const { return timerPass_; }

 private:
  class Dispatcher;
  void FireDueTimers();
  uint32_t MillisecondsToNextTimer();
  template <typename Handler>
  void Guarded(Handler&& handler);

  Platform& platform_;
  WindowEvents* form_ = nullptr;
  FormTimer* timers_[TimerCapacity] = {};
  int timerCount_ = 0;
  // The boxes of ShowMessage calls still running, innermost last (a timer
  // handler may show a box while another is open). Past NestedBoxCapacity
  // they are only counted, and count as open.
  static constexpr int NestedBoxCapacity = 8;
  int32_t modalBoxes_[NestedBoxCapacity] = {};
  int modalDepth_ = 0;
  uint64_t timerPass_ = 0;
  uint64_t lastTimerPass_ = 0;
  bool timersStarted_ = false;
  bool terminated_ = false;
  bool failed_ = false;
};

}  // namespace washi
