#include "player/application.h"

#include <algorithm>
#include <cstdio>

namespace washi {

namespace {

// How long the message loop sleeps at most when no timer is armed; events
// wake it sooner.
constexpr uint32_t IdleWaitMs = 250;

bool Reached(uint32_t now, uint32_t due) {
  return static_cast<int32_t>(now - due) >= 0;
}

}  // namespace

// Runs the form's handlers for what the pump takes from the queue. Each
// handler's exception is shown in the error box and does not stop the other
// handlers: one broken handler must not take the window down with it.
class Application::Dispatcher : public WindowEvents {
 public:
  explicit Dispatcher(Application& application) : app_(application) {}

  void MouseDown(MouseButton button, int32_t x, int32_t y) override {
    if (TakesInput()) app_.Guarded([&] { app_.form_->MouseDown(button, x, y); });
  }
  void MouseMove(int32_t x, int32_t y) override {
    if (TakesInput()) app_.Guarded([&] { app_.form_->MouseMove(x, y); });
  }
  void MouseUp(MouseButton button, int32_t x, int32_t y) override {
    if (TakesInput()) app_.Guarded([&] { app_.form_->MouseUp(button, x, y); });
  }
  void Paint() override {
    if (app_.form_) app_.Guarded([&] { app_.form_->Paint(); });
  }
  void CloseRequested() override {
    if (app_.form_) app_.Guarded([&] { app_.form_->CloseRequested(); });
  }
  void KeyDown(const KeyStroke& stroke) override {
    if (TakesInput()) app_.Guarded([&] { app_.form_->KeyDown(stroke); });
  }
  void KeyUp(const KeyStroke& stroke) override {
    // A release is never dropped: a key held when a box opened must not
    // stay held for the form after the box has gone.
    if (app_.form_) app_.Guarded([&] { app_.form_->KeyUp(stroke); });
  }
  void MouseWheel(int32_t notches) override {
    if (TakesInput()) app_.Guarded([&] { app_.form_->MouseWheel(notches); });
  }

 private:
  // A form under a modal box takes no presses, moves, releases, keys or
  // wheel turns.
  bool TakesInput() const { return app_.form_ != nullptr && !app_.ModalBoxOpen(); }

  Application& app_;
};

template <typename Handler>
void Application::Guarded(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void Application::AddTimer(FormTimer& timer) {
  if (timerCount_ < TimerCapacity) timers_[timerCount_++] = &timer;
}

void Application::StartTimers() {
  const uint32_t now = platform_.Milliseconds();
  for (int i = 0; i < timerCount_; ++i) timers_[i]->NextDue = now + timers_[i]->Interval;
  timersStarted_ = true;
}

void Application::MakeDueNow(FormTimer& timer) {
  timer.NextDue = platform_.Milliseconds();
}

void Application::ProcessMessages() {
  Dispatcher dispatcher(*this);
  // The back end runs media notices from inside the pump: their exceptions
  // arrive here.
  Guarded([&] { platform_.PumpEvents(dispatcher); });
  FireDueTimers();
}

void Application::FireDueTimers() {
  if (!timersStarted_) return;
  // A handler may pump messages again: the inner pass has a number of its
  // own, and the outer one gets its number back afterwards.
  struct PassScope {
    uint64_t& current;
    uint64_t outer;
    ~PassScope() { current = outer; }
  } pass{timerPass_, timerPass_};
  timerPass_ = ++lastTimerPass_;
  for (int i = 0; i < timerCount_; ++i) {
    FormTimer& timer = *timers_[i];
    if (!timer.Enabled || timer.Running || timer.Interval == 0 || !timer.OnTimer) continue;
    const uint32_t now = platform_.Milliseconds();
    if (!Reached(now, timer.NextDue)) continue;
    // Missed periods are merged into this one tick; the rhythm is kept.
    do timer.NextDue += timer.Interval;
    while (Reached(now, timer.NextDue));
    struct RunningFlag {
      bool& flag;
      ~RunningFlag() { flag = false; }
    } running{timer.Running};
    timer.Running = true;
    Guarded(timer.OnTimer);
  }
}

uint32_t Application::MillisecondsToNextTimer() {
  const uint32_t now = platform_.Milliseconds();
  uint32_t wait = IdleWaitMs;
  if (!timersStarted_) return wait;
  for (int i = 0; i < timerCount_; ++i) {
    const FormTimer& timer = *timers_[i];
    if (!timer.Enabled || timer.Running || timer.Interval == 0) continue;
    if (Reached(now, timer.NextDue)) return 0;
    wait = std::min(wait, timer.NextDue - now);
  }
  return wait;
}

void Application::Run() {
  while (!terminated_) {
    platform_.WaitForEvents(MillisecondsToNextTimer());
    ProcessMessages();
  }
}

void Application::WaitUntil(uint32_t due) {
  WaitUntil(due, [] { return false; });
}

void Application::WaitUntil(uint32_t due, const std::function<bool()>& stop) {
  while (!terminated_) {
    const uint32_t now = platform_.Milliseconds();
    if (Reached(now, due)) return;
    platform_.WaitForEvents(std::min(due - now, MillisecondsToNextTimer()));
    ProcessMessages();
    if (stop()) return;
  }
}

bool Application::ModalBoxOpen() const {
  if (modalDepth_ > NestedBoxCapacity) return true;
  for (int i = 0; i < modalDepth_; ++i)
    if (platform_.MessageBoxOpen(modalBoxes_[i])) return true;
  return false;
}

void Application::ShowMessage(const std::string& text) {
  const int32_t box = platform_.OpenMessageBox(text);
  if (modalDepth_ < NestedBoxCapacity) modalBoxes_[modalDepth_] = box;
  struct ModalScope {
    int& depth;
    ~ModalScope() { --depth; }
  } scope{++modalDepth_};
  while (platform_.MessageBoxOpen(box) && !terminated_) {
    platform_.WaitForEvents(MillisecondsToNextTimer());
    ProcessMessages();
  }
  if (platform_.MessageBoxOpen(box)) platform_.CloseMessageBox(box);
}

void Application::ShowException(const std::exception& error) {
  failed_ = true;
  std::fprintf(stderr, "washi: %s\n", error.what());
  ShowMessage(error.what());
}

}  // namespace washi
