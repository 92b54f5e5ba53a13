// SVG drawings through librsvg, drawn onto a transparent cairo surface.
// Without a base file librsvg loads nothing a drawing refers to (images,
// other SVG files), so a drawing can read nothing from the disk.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

#include "tools/compiler/picture_files.h"

namespace washi::scene {

namespace {

struct GobjectUnref {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};

std::string TakeMessage(GError* failure) {
  std::string message = failure != nullptr ? failure->message : "no reason given";
  if (failure != nullptr) g_error_free(failure);
  return message;
}

// cairo keeps colours multiplied by their opacity; the ink encoder wants
// them plain. Rounded as cairo's own PNG writer does, so that a drawing
// comes out as a PNG file made from it would.
uint8_t Unpremultiply(uint32_t value, uint32_t alpha) {
  return static_cast<uint8_t>((value * 255 + alpha / 2) / alpha);
}

}  // namespace

bool DecodeSvg(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error) {
  GError* failure = nullptr;
  const std::unique_ptr<RsvgHandle, GobjectUnref> handle(
      rsvg_handle_new_from_data(bytes.data(), bytes.size(), &failure));
  if (!handle) {
    error = "is not an SVG drawing washi can read (" + TakeMessage(failure) + ")";
    return false;
  }
  rsvg_handle_set_dpi(handle.get(), 96.0);
  double width = 0;
  double height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height)) {
    // No absolute width and height: the viewBox gives the size.
    gboolean hasWidth = FALSE;
    gboolean hasHeight = FALSE;
    gboolean hasViewBox = FALSE;
    RsvgLength lengthWidth{};
    RsvgLength lengthHeight{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasWidth, &lengthWidth, &hasHeight, &lengthHeight,
                                         &hasViewBox, &viewBox);
    if (!hasViewBox) {
      error = "declares no size: give its <svg> element a width and a height in pixels";
      return false;
    }
    width = viewBox.width;
    height = viewBox.height;
  }
  if (!(width > 0 && height > 0 && width < 1e6 && height < 1e6)) {
    error = "declares no usable size: give its <svg> element a width and a height in pixels";
    return false;
  }
  const auto columns = static_cast<uint64_t>(std::ceil(width));
  const auto rows = static_cast<uint64_t>(std::ceil(height));
  error = PictureSizeProblem(columns, rows);
  if (!error.empty()) return false;

  const std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(columns), static_cast<int>(rows)));
  const std::unique_ptr<cairo_t, ContextDestroy> context(cairo_create(surface.get()));
  const RsvgRectangle viewport{0, 0, static_cast<double>(columns), static_cast<double>(rows)};
  if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &failure)) {
    error = "cannot be drawn (" + TakeMessage(failure) + ")";
    return false;
  }
  cairo_surface_flush(surface.get());
  image.Width = static_cast<int>(columns);
  image.Height = static_cast<int>(rows);
  image.Pixels.resize(columns * rows * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (uint64_t y = 0; y < rows; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    uint8_t* out = &image.Pixels[y * columns * 4];
    for (uint64_t x = 0; x < columns; ++x, out += 4) {
      // ARGB32: one native-endian word a pixel.
      const uint32_t pixel = in[x];
      const uint32_t alpha = pixel >> 24;
      if (alpha == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        continue;
      }
      out[0] = Unpremultiply((pixel >> 16) & 0xFF, alpha);
      out[1] = Unpremultiply((pixel >> 8) & 0xFF, alpha);
      out[2] = Unpremultiply(pixel & 0xFF, alpha);
      out[3] = static_cast<uint8_t>(alpha);
    }
  }
  return true;
}

}  // namespace washi::scene
