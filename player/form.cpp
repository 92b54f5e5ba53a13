#include "player/form.h"

#include <cstring>
#include <utility>

#include "player/region_from_mask.h"
#include "player/shadow_opacity.h"

namespace washi {

namespace {

constexpr uint8_t Silver = 0xC0;

}  // namespace

TForm1::TForm1(Platform& platform, Application& application, SceneEngine& engine, FormOptions options)
    : platform_(platform), application_(application), engine_(engine), options_(std::move(options)) {
  Timer1.Interval = 60;
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Timer2.Interval = 50;
  Timer2.OnTimer = [this] { Timer2Timer(); };
  Timer3.Interval = 60;
  Timer3.OnTimer = [this] { Timer1Timer(); };
  application_.SetMainForm(*this);
  application_.AddTimer(Timer1);
  application_.AddTimer(Timer2);
  application_.AddTimer(Timer3);

  titleStrip_.resize(static_cast<size_t>(PageColumns) * TitleStripHeight * 3);
  for (int32_t y = 0; y < TitleStripHeight; ++y)
    for (int32_t x = 0; x < PageColumns; ++x)
      std::memset(&titleStrip_[(static_cast<size_t>(y) * PageColumns + x) * 3], artwork_.Image3.Row(y)[x], 3);
}

void TForm1::FormCreate() {
  platform_.SetWindowSize(WindowWidth, WindowHeight);
  FQuit = false;
  platform_.InstallCursor(CursorPen, artwork_.USERCUR);
  FExeDir = options_.GameDir;
  platform_.SetCursor(CursorPen);

  FFrameBuffer = std::make_unique<Bitmap24>(PageColumns, PageRows);
  FFrameBuffer->Fill(Silver, Silver, Silver);
  FButtonFlags = ButtonNone;
  uint8_t* row0 = FFrameBuffer->ScanLine(0);
  uint8_t* lastRow = FFrameBuffer->ScanLine(PageRows - 1);
  const int32_t direction =
      reinterpret_cast<uintptr_t>(row0) > reinterpret_cast<uintptr_t>(lastRow) ? -1 : +1;
  engine_.InitEngine(row0, direction);

  FBackdrop = std::make_unique<Bitmap24>(WindowWidth, WindowHeight);
  opacity_ = MakeWindowOpacity(artwork_.Image3);
  liveShadow_ = platform_.SetWindowOpacity(opacity_.data());
  if (liveShadow_) {
    // The compositor lays the strips' and the dog-ear's black over the
    // desktop itself, as it is at every moment.
    FBackdrop->Fill(0, 0, 0);
  } else {
    opacity_ = {};
    // Until the first capture the strips show the shadow falling on a white
    // desktop, which is what most people expect behind a sheet of paper.
    FBackdrop->Fill(255, 255, 255);
    DarkenBackdrop(*FBackdrop, artwork_.Image3);
  }
  FShadowStep = ShadowIdle;
  FWasActive = false;
  // Not redrawn yet: the window is not on the screen.
  SetShape(WindowShape::Full, false);
  FRegionState = WindowShape::Full;
  shownPage_.assign(static_cast<size_t>(PageColumns) * PageRows * 3, 0);
  FCreated = true;
}

void TForm1::FormDestroy() {
  FBackdrop.reset();
  platform_.ShowCursor();
}

void TForm1::FormPaint() {
  PaintTitleStrip();
  if (FBackdrop) {
    platform_.DrawPixels(PageColumns, 0, WindowWidth - PageColumns, PageBottom,
                         FBackdrop->ScanLine(0) + static_cast<size_t>(PageColumns) * 3, FBackdrop->Stride());
    platform_.DrawPixels(0, PageBottom, WindowWidth, WindowHeight - PageBottom,
                         FBackdrop->ScanLine(PageBottom), FBackdrop->Stride());
  }
  // The page is the main loop's to draw; after a repaint its next turn
  // shows the frame even when the frame has not changed.
  pageShown_ = false;
  lookBack_.ShowAgain();
}

void TForm1::CloseRequested() {
  FQuit = true;
  application_.Terminate();
}

void TForm1::ChangeShape(WindowShape shape) {
  // The compact shape hides a capture that is stale or about to be taken; a
  // live shadow is never stale, and the window keeps its full shape.
  if (liveShadow_) return;
  if (FRegionState != WindowShape::Unshaped && FRegionState != shape) SetShape(shape, true);
  FRegionState = shape;
}

void TForm1::SetShape(WindowShape shape, bool redraw) {
  IndexedBitmap& mask = shape == WindowShape::Full ? artwork_.Image1 : artwork_.Image2;
  const std::optional<WindowRegion> region = RegionFromMask(mask);
  platform_.SetWindowShape(region ? &*region : nullptr, redraw);
}

bool TForm1::IsBlackInChildMap(int32_t x, int32_t y) const {
  return artwork_.imgChildMap.Colour(x, y) == 0;
}

void RunMainForm(Platform& platform, Application& application, TForm1& form) {
  application.StartTimers();
  try {
    form.FormCreate();
  } catch (const std::exception& error) {
    // A game that cannot start leaves nothing to show or play: an empty
    // window would only hide that it failed. The box says why, and the
    // program ends once it is closed.
    application.ShowException(error);
    form.FormDestroy();
    return;
  }
  platform.ShowWindow();
  // The first frame need not wait for the main loop's first interval: the
  // engine's clock starts at its first step, whenever that comes.
  application.MakeDueNow(form.Timer2);
  application.Run();
  form.FormDestroy();
}

}  // namespace washi
