// Writes the program's icon in every size the desktop asks for, as the
// hicolor theme lays them out:
//   washi_write_icons OUT_DIR   ->   OUT_DIR/<n>x<n>/apps/washi.png

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "files/file_error.h"
#include "packaging/window_icon.h"
#include "png/png_file.h"

namespace {

// Each size gets its own folder and a square PNG of that many pixels.
constexpr int32_t kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: washi_write_icons OUT_DIR\n");
    return 2;
  }
  // The full-size window is drawn once and shrunk for every size.
  const washi::RgbaImage window = washi::DrawWindowPicture();
  for (const int32_t size : kIconSizes) {
    const std::filesystem::path folder =
        std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code error;
    // The error_code overload reports a failure here rather than throwing.
    std::filesystem::create_directories(folder, error);
    if (error) {
      std::fprintf(stderr, "washi_write_icons: cannot make %s: %s\n", folder.c_str(),
                   error.message().c_str());
      return 1;
    }
    washi::RgbaImage icon = washi::ShrinkIntoSquare(window, size);
    try {
      // The icon's pixels are moved into the PNG image and not used again.
      washi::png::WritePng((folder / "washi.png").string(),
                           washi::png::Image{static_cast<uint32_t>(size), static_cast<uint32_t>(size),
                                             washi::png::PixelFormat::Rgba, std::move(icon.Pixels)});
    } catch (const washi::FileError& failure) {
      // The first failure ends the run with status 1; sizes already written stay on disk.
      std::fprintf(stderr, "washi_write_icons: %s\n", failure.what());
      return 1;
    }
  }
  return 0;
}
