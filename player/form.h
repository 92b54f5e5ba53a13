#pragma once

// The paper window: the form TForm1 with its pictures, timers and fields,
// and its handlers. It talks to the machine only through the Platform and
// to the engine only through the SceneEngine.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/page_buttons.h"
#include "player/application.h"
#include "player/artwork.h"
#include "player/bitmap24.h"
#include "player/indexed_bitmap.h"
#include "player/keyboard_focus.h"
#include "player/look_back.h"
#include "player/platform.h"
#include "player/scene_clock.h"
#include "player/scene_engine.h"
#include "player/track_player.h"
#include "player/turn_pacing.h"
#include "player/window_geometry.h"

namespace washi {

struct FormOptions {
  std::string GameDir;  // ends in '/': where the game's blocks and tracks lie
  // Main-loop turns a second; 0 turns as fast as the machine allows.
  uint32_t TurnsPerSecond = 60;
  // The memo store's file, as the help card tells the reader.
  std::string SaveFile;
  // The tracks that M mutes; none, and M does nothing.
  TrackPlayer* Tracks = nullptr;
};

// The window's shape, as FRegionState records it (the values are the ones
// that field has always held).
enum class WindowShape : int32_t {
  // Never given one: start-up stopped before it, and the window keeps the
  // plain rectangle.
  Unshaped = 0,
  Full = 1,     // Image1: the whole window less its top-left pixel
  Compact = 2,  // Image2: page and title strip less the dog-ear hole; no shadow
};

// The stages of FShadowStep. Between a refresh's start and its capture the
// strips are cut out of the shape for 15 more ticks, long enough for the
// desktop beneath them to be painted again.
inline constexpr int32_t ShadowIdle = 0;
inline constexpr int32_t ShadowRequested = 1;
inline constexpr int32_t ShadowFirstWait = 2;
inline constexpr int32_t ShadowLastWait = 16;  // the tick after this one captures

// The form's own fields, in the order the form has always declared them;
// zero until FormCreate.
struct FormFields {
  std::unique_ptr<Bitmap24> FFrameBuffer;
  std::unique_ptr<Bitmap24> FBackdrop;
  int32_t FShadowStep = ShadowIdle;
  int32_t FCaptureLeft = 0;  // the window's left when the refresh started
  bool FWasActive = false;
  bool FQuit = false;  // stops the main loop
  WindowShape FRegionState = WindowShape::Unshaped;
  uint8_t FButtonFlags = ButtonNone;  // a ButtonFlagsValue
  bool FDragging = false;
  int32_t FDragX = 0;  // the pointer, in screen pixels, at the last drag step
  int32_t FDragY = 0;
  std::string FExeDir;
  // FormCreate ran to its end. After a failed start-up the window still
  // shows and closes, but nothing uses what the skipped steps would have
  // made: there is no main loop and no shadow.
  bool FCreated = false;
};

namespace testing {
class FormPeer;
}

// The fields are a private base so that the handlers name them as the form
// always has (FShadowStep, FQuit) while nothing outside reaches them.
class TForm1 : public WindowEvents, private FormFields {
 public:
  TForm1(Platform& platform, Application& application, SceneEngine& engine, FormOptions options);
  ~TForm1() override { application_.ReleaseMainForm(); }
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Start-up and shut-down.
  void FormCreate();
  void FormDestroy();
  // The main loop; returns when it ends (FQuit) and never runs again.
  void Timer2Timer();
  // The shadow sequence and the Escape poll, on every tick of Timer1 and Timer3.
  void Timer1Timer();
  void FormPaint();
  void FormMouseDown(MouseButton button, int32_t x, int32_t y);
  void FormMouseMove(int32_t x, int32_t y);
  void FormMouseUp(MouseButton button, int32_t x, int32_t y);
  // The keyboard and the wheel: everything the mouse does on a page, and
  // looking back at earlier pages.
  void FormKeyDown(const KeyStroke& stroke);
  void FormKeyUp(const KeyStroke& stroke);
  void FormMouseWheel(int32_t notches);

  // Events from the pump.
  void MouseDown(MouseButton button, int32_t x, int32_t y) override { FormMouseDown(button, x, y); }
  void MouseMove(int32_t x, int32_t y) override { FormMouseMove(x, y); }
  void MouseUp(MouseButton button, int32_t x, int32_t y) override { FormMouseUp(button, x, y); }
  void Paint() override { FormPaint(); }
  void KeyDown(const KeyStroke& stroke) override { FormKeyDown(stroke); }
  void KeyUp(const KeyStroke& stroke) override { FormKeyUp(stroke); }
  void MouseWheel(int32_t notches) override { FormMouseWheel(notches); }
  // The window manager's close: ends the program like the close spot.
  void CloseRequested() override;

  // Components. The application fires the timers; the pictures and the
  // cursor are only read.
  FormTimer Timer1;
  FormTimer Timer2;
  FormTimer Timer3;
  const FormArtwork& Artwork() const { return artwork_; }

 private:
  // The unit tests read the fields, and set the few that start a case
  // halfway through a sequence, through this one door.
  friend class testing::FormPeer;

  void RunTurn();
  // Whether something a turn reads has changed since the last turn: a
  // press, a move of the pointer or of the window, a repaint, a new backdrop,
  // the stop flag, a key's press, the highlight, Ctrl held where a press
  // goes on, the view of the past.
  bool TurnMayDiffer();
  // Sleeps through the coming turns that would rest, from turn `next` of the
  // pacing that started at `paceStart`; wakes early when a turn may differ.
  // While the reader looks back every turn rests, and none is the scene's.
  // Returns how many turns were slept through.
  uint64_t SleepThroughRestingTurns(uint32_t paceStart, uint64_t next, uint32_t perSecond);
  void PresentFrame();

  // The keyboard (keyboard_input.cpp). Before a step: the page point the
  // step gets instead of the pointer's. After it: the page's items listed
  // afresh.
  void KeyboardPoint(ScreenPoint pointer, int32_t& px, int32_t& py);
  void AfterStep();
  // A key's press on the highlighted item, a choice or bare paper: a left
  // press at its point on the next step.
  void KeyPressed() { FButtonFlags = ButtonLeft; }
  void ShowHelpCard();

  // Looking back (look_back.cpp).
  bool LookingBack() const { return lookBack_.Active(); }
  void LookBackBy(int32_t steps);
  void ReturnToPresent();
  void ShowPastPage();
  void PaintTitleStrip();
  bool IsBlackInChildMap(int32_t x, int32_t y) const;
  // Records `shape` in FRegionState, and gives it to the window when that
  // changes the window between the full and the compact shape (at once,
  // redrawn, so that a full shape shows its strips).
  void ChangeShape(WindowShape shape);
  void SetShape(WindowShape shape, bool redraw);
  void CaptureBackdrop();
  // Whether Escape is down. Timer1 and Timer3 fall due together: within one
  // pass over the timers the first asks the machine and the second takes its
  // answer, so each period makes one query, not two.
  bool EscapeDown();

  Platform& platform_;
  Application& application_;
  SceneEngine& engine_;
  FormOptions options_;
  // Image1, Image2, Image3, imgChildMap and USERCUR.
  FormArtwork artwork_;
  // Where a compositor blends the window with the desktop: the shadow is
  // live, and the window's opacity (one byte a window pixel) makes it.
  bool liveShadow_ = false;
  std::vector<uint8_t> opacity_;
  // The title strip of Image3 as blue-green-red rows, ready to paint.
  std::vector<uint8_t> titleStrip_;
  // The page as last shown, so that an unchanged turn is not shown again.
  std::vector<uint8_t> shownPage_;
  bool pageShown_ = false;
  // The frame buffer rows that may differ from shownPage_, from the top one
  // up to the bottom one: whatever writes the frame buffer widens them.
  int32_t unshownTop_ = 0;
  int32_t unshownBottom_ = PageRows;
  void FrameRowsWritten(int32_t top, int32_t bottom);
  // Separate runs of changed rows shown at most in one turn; more are shown
  // together with the rows between them.
  static constexpr size_t MostBandsShown = 16;
  // The main loop is turning (looking back and the keys' presses only make
  // sense then).
  bool loopRunning_ = false;
  // The scene's time, held while the reader looks back or reads the help.
  SceneClock sceneClock_;

  // The keyboard's highlight, its waiting press and Ctrl.
  KeyboardFocus focus_;
  bool muted_ = false;

  // The pages the reader has left, and the one in view.
  LookBack lookBack_;

  // The main loop's memory of the turns.
  TurnPacing pacing_;
  uint32_t backdropVersion_ = 0;         // counts the captures
  uint32_t backdropShown_ = 0;           // the capture the frame's dog-ear shows
  uint64_t escapePass_ = 0;              // the timer pass that last asked about Escape
  bool escapeDown_ = false;              // and its answer
};

// Darkens one byte of the captured desktop by the multiplier m.
constexpr uint8_t Darken(uint8_t v, uint8_t m) {
  return static_cast<uint8_t>((v * m) >> 8);
}
// Darkens every pixel of the backdrop by the same pixel of `shading`.
void DarkenBackdrop(Bitmap24& backdrop, const IndexedBitmap& shading);

// The program entry's part: arms the timers, creates the form, shows the
// window, starts the main loop at once, runs the message loop until the
// program ends and destroys the form. An exception from FormCreate is shown
// in the error box and, once the box is closed, ends the program without a
// window (the application then counts as failed).
void RunMainForm(Platform& platform, Application& application, TForm1& form);

}  // namespace washi
