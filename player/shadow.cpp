#include "player/form.h"

namespace washi {

void DarkenBackdrop(Bitmap24& backdrop, const IndexedBitmap& shading) {
  for (int32_t y = 0; y < backdrop.Height(); ++y) {
    uint8_t* pixel = backdrop.ScanLine(y);
    const uint8_t* multipliers = shading.Row(y);
    for (int32_t x = 0; x < backdrop.Width(); ++x, pixel += 3) {
      const uint8_t m = multipliers[x];
      pixel[0] = Darken(pixel[0], m);
      pixel[1] = Darken(pixel[1], m);
      pixel[2] = Darken(pixel[2], m);
    }
  }
}

bool TForm1::EscapeDown() {
  const uint64_t pass = application_.TimerPass();
  // Outside a pass (a handler called directly) every call asks.
  if (pass == 0 || pass != escapePass_) {
    escapeDown_ = platform_.EscapeDown();
    escapePass_ = pass;
  }
  return escapeDown_;
}

void TForm1::Timer1Timer() {
  if (EscapeDown()) FQuit = true;
  // After a failed start-up there is no backdrop to capture into.
  if (!FCreated) return;
  // A live shadow follows the desktop by itself: there is nothing to cut
  // out, capture or put back.
  if (liveShadow_) return;

  if (!platform_.WindowIsActive()) {
    FShadowStep = ShadowIdle;
    ChangeShape(WindowShape::Compact);
  }
  const bool active = platform_.ThreadHasActiveWindow();
  if (FShadowStep == ShadowIdle && active && !FWasActive) FShadowStep = ShadowRequested;
  FWasActive = active;

  if (FShadowStep == ShadowRequested) {
    // The strips and the dog-ear are cut out now; the capture waits for the
    // desktop beneath them to be painted again.
    FCaptureLeft = platform_.WindowPosition().X;
    ChangeShape(WindowShape::Compact);
    FShadowStep = ShadowFirstWait;
    return;
  }
  if (FShadowStep < ShadowFirstWait) return;
  FShadowStep += 1;
  if (FShadowStep <= ShadowLastWait) return;
  FShadowStep = ShadowIdle;

  CaptureBackdrop();
  // The full shape is redrawn at once, so the new strips show.
  ChangeShape(WindowShape::Full);
}

void TForm1::CaptureBackdrop() {
  platform_.CaptureScreen({FCaptureLeft, platform_.WindowPosition().Y}, WindowWidth, WindowHeight,
                          FBackdrop->ScanLine(0), FBackdrop->Stride());
  DarkenBackdrop(*FBackdrop, artwork_.Image3);
  // The dog-ear of the page shows part of it: a resting turn shows it too.
  ++backdropVersion_;
}

}  // namespace washi
