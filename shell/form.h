#pragma once

// The paper window: the form TForm1 with its pictures, timers and fields,
// and its handlers. It talks to the machine only through the Platform and
// to the engine only through the SceneEngine.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/application.h"
#include "shell/artwork.h"
#include "shell/bitmap24.h"
#include "shell/indexed_bitmap.h"
#include "shell/platform.h"
#include "shell/scene_engine.h"
#include "shell/window_geometry.h"

namespace washi {

struct FormOptions {
  std::string GameDir;  // ends in '/': where the game's blocks and tracks lie
  // Main-loop turns a second; 0 turns as fast as the machine allows.
  uint32_t TurnsPerSecond = 60;
};

class TForm1 : public WindowEvents {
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

  // Events from the pump.
  void MouseDown(MouseButton button, int32_t x, int32_t y) override { FormMouseDown(button, x, y); }
  void MouseMove(int32_t x, int32_t y) override { FormMouseMove(x, y); }
  void MouseUp(MouseButton button, int32_t x, int32_t y) override { FormMouseUp(button, x, y); }
  void Paint() override { FormPaint(); }
  // The window manager's close: ends the program like the close spot.
  void CloseRequested() override;

  // Components.
  IndexedBitmap Image1 = MakeFullShapeMask();
  IndexedBitmap Image2 = MakeCompactShapeMask();
  IndexedBitmap Image3 = MakeShading();
  IndexedBitmap imgChildMap = MakeClickThroughMap();
  CursorImage USERCUR = MakePenCursor();
  FormTimer Timer1;
  FormTimer Timer2;
  FormTimer Timer3;

  // Fields, zero until FormCreate.
  std::unique_ptr<Bitmap24> FFrameBuffer;
  std::unique_ptr<Bitmap24> FBackdrop;
  int32_t FShadowStep = 0;
  int32_t FCaptureLeft = 0;
  bool FWasActive = false;
  bool FQuit = false;
  int32_t FRegionState = 0;
  uint8_t FButtonFlags = 0;
  bool FDragging = false;
  int32_t FDragX = 0;
  int32_t FDragY = 0;
  std::string FExeDir;
  // FormCreate ran to its end. After a failed start-up the window still
  // shows and closes, but nothing uses what the skipped steps would have
  // made: there is no main loop and no shadow.
  bool FCreated = false;

 private:
  void RunTurn();
  void PresentFrame();
  bool IsBlackInChildMap(int32_t x, int32_t y) const;
  void SetFullShape(bool redraw);
  void SetCompactShape();
  void CaptureBackdrop();

  Platform& platform_;
  Application& application_;
  SceneEngine& engine_;
  FormOptions options_;
  // The title strip of Image3 as blue-green-red rows, ready to paint.
  std::vector<uint8_t> titleStrip_;
  // The page as last shown, so that an unchanged turn is not shown again.
  std::vector<uint8_t> shownPage_;
  bool pageShown_ = false;
};

// Darkens one byte of the captured desktop by the multiplier m.
constexpr uint8_t Darken(uint8_t v, uint8_t m) {
  return static_cast<uint8_t>((v * m) >> 8);
}
// Darkens every pixel of the backdrop by the same pixel of `shading`.
void DarkenBackdrop(Bitmap24& backdrop, const IndexedBitmap& shading);

// The program entry's part: arms the timers, creates the form (an exception
// from FormCreate is shown in the error box and ends only the creation),
// shows the window, runs the message loop until the program ends and
// destroys the form.
void RunMainForm(Platform& platform, Application& application, TForm1& form);

}  // namespace washi
