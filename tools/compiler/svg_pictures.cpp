// SVG drawings through librsvg, drawn onto a transparent cairo surface.
// Without a base file librsvg loads nothing a drawing refers to (images,
// other SVG files), so a drawing can read nothing from the disk; and since
// it leaves such a reference out without a word, the drawing is searched for
// one first, so that the author learns why the picture would come out empty.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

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

// A compressed drawing (.svgz) as its text; the bytes as they are when they
// are no gzip stream. Nothing when the stream is damaged or unpacks to more
// than `largest` bytes.
std::optional<std::vector<uint8_t>> Uncompressed(std::span<const uint8_t> bytes, size_t largest) {
  if (bytes.size() < 2 || bytes[0] != 0x1F || bytes[1] != 0x8B)
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  const std::unique_ptr<GConverter, void (*)(gpointer)> decompressor(
      G_CONVERTER(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP)), g_object_unref);
  std::vector<uint8_t> out(64 << 10);
  size_t read = 0;
  size_t written = 0;
  for (;;) {
    gsize taken = 0;
    gsize made = 0;
    GError* failure = nullptr;
    const GConverterResult result = g_converter_convert(
        decompressor.get(), bytes.data() + read, bytes.size() - read, out.data() + written,
        out.size() - written, G_CONVERTER_INPUT_AT_END, &taken, &made, &failure);
    read += taken;
    written += made;
    if (result == G_CONVERTER_ERROR) {
      const bool roomNeeded = g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_NO_SPACE);
      g_error_free(failure);
      if (!roomNeeded || out.size() >= largest) return std::nullopt;
      out.resize(std::min(largest, out.size() * 2));
      continue;
    }
    if (result == G_CONVERTER_FINISHED) break;
    if (written == out.size()) {
      if (out.size() >= largest) return std::nullopt;
      out.resize(std::min(largest, out.size() * 2));
    }
  }
  out.resize(written);
  return out;
}

// A reference that leads outside the drawing: not "#id" within it, nor a
// data: URL that carries its own bytes.
bool IsExternal(std::string_view reference) {
  while (!reference.empty() &&
         (reference.front() == ' ' || reference.front() == '\t' || reference.front() == '\n' ||
          reference.front() == '\r' || reference.front() == '\'' || reference.front() == '"'))
    reference.remove_prefix(1);
  if (reference.empty() || reference.front() == '#') return false;
  std::string scheme(reference.substr(0, 5));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme != "data:";
}

// The first reference in the drawing's text to a file or address outside it
// (href and xlink:href attributes, CSS url() and @import), or "". Comments
// are skipped; what is inside them refers to nothing.
std::string ExternalReference(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 4, "<!--") == 0) {
      const size_t end = text.find("-->", at + 4);
      if (end == std::string_view::npos) return "";
      at = end + 3;
      continue;
    }
    // An attribute named href, with or without a namespace prefix.
    if (text.compare(at, 4, "href") == 0 && at > 0 &&
        (text[at - 1] == ':' || text[at - 1] == ' ' || text[at - 1] == '\t' || text[at - 1] == '\n' ||
         text[at - 1] == '\r')) {
      size_t value = at + 4;
      while (value < text.size() && (text[value] == ' ' || text[value] == '\t' || text[value] == '\n'))
        ++value;
      if (value < text.size() && text[value] == '=') {
        ++value;
        while (value < text.size() && (text[value] == ' ' || text[value] == '\t' || text[value] == '\n'))
          ++value;
        if (value < text.size() && (text[value] == '"' || text[value] == '\'')) {
          const size_t end = text.find(text[value], value + 1);
          if (end == std::string_view::npos) return "";
          const std::string_view reference = text.substr(value + 1, end - value - 1);
          if (IsExternal(reference)) return std::string(reference);
          at = end + 1;
          continue;
        }
      }
    }
    if (text.compare(at, 4, "url(") == 0) {
      const size_t end = text.find(')', at + 4);
      if (end == std::string_view::npos) return "";
      const std::string_view reference = text.substr(at + 4, end - at - 4);
      if (IsExternal(reference)) return std::string(reference);
      at = end + 1;
      continue;
    }
    if (text.compare(at, 7, "@import") == 0) {
      // @import "file.css"; @import url(file.css) is found as a url( next.
      at += 7;
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
      if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        const size_t end = text.find(text[at], at + 1);
        if (end == std::string_view::npos) return "";
        const std::string_view reference = text.substr(at + 1, end - at - 1);
        if (IsExternal(reference)) return std::string(reference);
        at = end + 1;
      }
      continue;
    }
    ++at;
  }
  return "";
}

}  // namespace

bool DecodeSvg(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error) {
  // A drawing's text is far smaller than the page of pixels it makes.
  const std::optional<std::vector<uint8_t>> text = Uncompressed(bytes, size_t{64} << 20);
  if (!text) {
    error = "is not an SVG drawing washi can read (its compressed data is damaged or too large)";
    return false;
  }
  const std::string reference =
      ExternalReference(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  if (!reference.empty()) {
    error = "refers to " + reference +
            " outside the drawing, which washi does not load: the picture would come out without it; make "
            "it part of the drawing (embed an image as a data: URL) or use a PNG";
    return false;
  }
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
