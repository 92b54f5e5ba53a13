#include "shell/backend/shared_band_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "shell/backend/x11_error_trap.h"

namespace washi {

SharedBandImage::SharedBandImage(Display* display, int width, int rows)
    : display_(display), width_(width), rows_(rows) {
  if (width <= 0 || rows <= 0 || !XShmQueryExtension(display)) return;
  const int screen = DefaultScreen(display);
  image_ = XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                           ZPixmap, nullptr, &segment_, static_cast<unsigned>(width), static_cast<unsigned>(rows));
  if (image_ == nullptr) return;
  // Readable and writable by this user only: the X server attaches it on
  // the strength of our credentials.
  segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(rows),
                          IPC_CREAT | 0600);
  if (segment_.shmid < 0) {
    Release();
    return;
  }
  void* address = shmat(segment_.shmid, nullptr, 0);
  // Marked for removal at once, so that no segment outlives the program,
  // however it ends: it goes when the last of us and the server lets go.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (address == reinterpret_cast<void*>(-1)) {
    Release();
    return;
  }
  segment_.shmaddr = image_->data = static_cast<char*>(address);
  segment_.readOnly = False;
  {
    // A display on another machine cannot reach our memory.
    ErrorTrap trap(display_);
    attached_ = XShmAttach(display_, &segment_) != 0 && !trap.Failed();
  }
  if (!attached_) Release();
}

SharedBandImage::~SharedBandImage() {
  Release();
}

void SharedBandImage::Release() {
  if (attached_) {
    XShmDetach(display_, &segment_);
    XSync(display_, False);
    attached_ = false;
  }
  if (segment_.shmaddr != nullptr) {
    shmdt(segment_.shmaddr);
    segment_.shmaddr = nullptr;
  }
  if (image_ != nullptr) {
    // The pixels were never Xlib's to free.
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }
}

const XImage* SharedBandImage::Read(Window root, int x, int y, int rows) {
  if (image_ == nullptr || rows <= 0 || rows > rows_) return nullptr;
  // Fewer rows fill the top of the image: the rows' stride stays the same.
  image_->height = rows;
  return XShmGetImage(display_, root, image_, x, y, AllPlanes) != 0 ? image_ : nullptr;
}

}  // namespace washi
