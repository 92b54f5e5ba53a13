#include <cctype>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "files/file_error.h"
#include "png/png_file.h"
#include "tools/compiler/scene_files.h"

namespace washi::scene {

namespace fs = std::filesystem;

bool ReadPng(const std::string& path, RgbaImage& image, std::string& error) {
  try {
    png::Reader reader(path);
    if (reader.Width() > static_cast<uint32_t>(PictureWidthLimit) ||
        reader.Height() > static_cast<uint32_t>(PictureHeightLimit)) {
      error = "is " + std::to_string(reader.Width()) + " x " + std::to_string(reader.Height()) +
              " pixels; the page holds at most " + std::to_string(PictureWidthLimit) + " x " +
              std::to_string(PictureHeightLimit);
      return false;
    }
    png::Image read = reader.Read(png::PixelFormat::Rgba);
    image.Width = static_cast<int>(read.width);
    image.Height = static_cast<int>(read.height);
    image.Pixels = std::move(read.pixels);
    return true;
  } catch (const FileError& failure) {
    error = failure.Reason();
    return false;
  }
}

bool ScenePictureFiles::Load(const std::string& file, PictureSpec& picture, std::string& error) {
  const fs::path relative(file);
  bool inside = relative.is_relative();
  for (const fs::path& part : relative) inside &= part != "..";
  if (!inside) {
    error = "the picture " + file + " lies outside the scene folder; name pictures relative to it";
    return false;
  }
  std::string extension = relative.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".png") {
    error = "the picture " + file + " is not a .png file";
    return false;
  }
  const fs::path path = fs::path(folder_) / relative;
  std::error_code code;
  if (!fs::is_regular_file(path, code)) {
    error = "the picture " + file + " is missing from the scene folder";
    return false;
  }
  RgbaImage image;
  std::string why;
  if (!ReadPng(path.string(), image, why) || !EncodeInkPicture(image, picture, why)) {
    error = "the picture " + file + " " + why;
    return false;
  }
  return true;
}

}  // namespace washi::scene
