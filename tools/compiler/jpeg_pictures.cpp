// JPEG pictures through libjpeg. libjpeg reports a fatal error by calling a
// function that must not return; it jumps back with longjmp, so everything
// between the setjmp and the library calls is plain data whose destruction
// the jump may skip without harm (the pixel vector lives in the caller's
// image and is only resized, never created, in that stretch).

#include <csetjmp>
#include <cstdio>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include "tools/compiler/picture_files.h"

namespace washi::scene {

namespace {

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnFatalError(j_common_ptr info) {
  auto* failure = reinterpret_cast<JpegFailure*>(info->err);
  (*info->err->format_message)(info, failure->message);
  std::longjmp(failure->jump, 1);
}

// Warnings about a damaged but readable file are not worth stopping for.
void OnMessage(j_common_ptr, int) {}

enum class Outcome { Decoded, TooLarge };

// Returns through longjmp's value 1 when libjpeg fails.
Outcome Decode(jpeg_decompress_struct& info, std::span<const uint8_t> bytes, RgbaImage& image, uint8_t* row,
               size_t rowCapacity, JDIMENSION& width, JDIMENSION& height) {
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  width = info.image_width;
  height = info.image_height;
  if (width > static_cast<JDIMENSION>(PictureWidthLimit) ||
      height > static_cast<JDIMENSION>(PictureHeightLimit))
    return Outcome::TooLarge;
  // libjpeg turns grey and YCbCr into RGB itself, but not CMYK.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components * static_cast<size_t>(info.output_width) > rowCapacity) {
    (*info.err->error_exit)(reinterpret_cast<j_common_ptr>(&info));
  }
  image.Width = static_cast<int>(info.output_width);
  image.Height = static_cast<int>(info.output_height);
  image.Pixels.resize(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 4);
  // Photoshop writes CMYK JPEG files with every value inverted.
  const bool inverted = cmyk && info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    const size_t y = info.output_scanline;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
    uint8_t* out = &image.Pixels[y * static_cast<size_t>(image.Width) * 4];
    for (size_t x = 0; x < info.output_width; ++x, out += 4) {
      if (cmyk) {
        const uint8_t* p = &row[x * 4];
        const int c = inverted ? p[0] : 255 - p[0];
        const int m = inverted ? p[1] : 255 - p[1];
        const int yellow = inverted ? p[2] : 255 - p[2];
        const int k = inverted ? p[3] : 255 - p[3];
        out[0] = static_cast<uint8_t>(c * k / 255);
        out[1] = static_cast<uint8_t>(m * k / 255);
        out[2] = static_cast<uint8_t>(yellow * k / 255);
      } else {
        out[0] = row[x * 3];
        out[1] = row[x * 3 + 1];
        out[2] = row[x * 3 + 2];
      }
      out[3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  return Outcome::Decoded;
}

}  // namespace

bool DecodeJpeg(std::span<const uint8_t> bytes, RgbaImage& image, std::string& error) {
  // One row of the widest picture the page takes, in the widest output form.
  static constexpr size_t kRowCapacity = static_cast<size_t>(PictureWidthLimit) * 4;
  uint8_t row[kRowCapacity];
  jpeg_decompress_struct info{};
  JpegFailure failure{};
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = OnFatalError;
  failure.manager.emit_message = OnMessage;
  JDIMENSION width = 0;
  JDIMENSION height = 0;
  jpeg_create_decompress(&info);
  if (setjmp(failure.jump) != 0) {
    jpeg_destroy_decompress(&info);
    error = std::string("is not a JPEG file washi can read (") + failure.message + ")";
    return false;
  }
  const Outcome outcome = Decode(info, bytes, image, row, kRowCapacity, width, height);
  jpeg_destroy_decompress(&info);
  if (outcome == Outcome::TooLarge) {
    error = PictureSizeProblem(width, height);
    return false;
  }
  return true;
}

}  // namespace washi::scene
