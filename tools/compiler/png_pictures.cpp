#include <png.h>

#include <cctype>
#include <filesystem>

#include "tools/compiler/scene_files.h"

namespace washi::scene {

namespace fs = std::filesystem;

bool ReadPng(const std::string& path, RgbaImage& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = std::string("is not a PNG file libpng can read (") + png.message + ")";
    return false;
  }
  if (png.width > static_cast<png_uint_32>(PictureWidthLimit) ||
      png.height > static_cast<png_uint_32>(PictureHeightLimit)) {
    error = "is " + std::to_string(png.width) + " x " + std::to_string(png.height) +
            " pixels; the page holds at most " + std::to_string(PictureWidthLimit) + " x " +
            std::to_string(PictureHeightLimit);
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  image.Width = static_cast<int>(png.width);
  image.Height = static_cast<int>(png.height);
  image.Pixels.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image.Pixels.data(), 0, nullptr)) {
    error = std::string("cannot be decoded (") + png.message + ")";
    png_image_free(&png);
    return false;
  }
  return true;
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
