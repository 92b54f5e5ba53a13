#include "tools/compiler/picture_files.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <utility>

#include "tools/compiler/scene_files.h"

namespace washi::scene {

namespace {

namespace fs = std::filesystem;

// A picture that covers the page takes a few megabytes in any of the formats;
// a file far larger is something else.
constexpr uintmax_t kLargestPictureFile = 64u << 20;

constexpr std::array<const char*, 6> kPictureExtensions = {".png", ".jpg", ".jpeg", ".webp", ".svg", ".svgz"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsPictureExtension(const std::string& extension) {
  for (const char* known : kPictureExtensions) {
    if (Lower(extension) == known) return true;
  }
  return false;
}

// For a missing picture: a file of the same name with another picture
// extension, as when a drawing was named .png in the source but saved as .svg.
std::string Sibling(const fs::path& path, const std::string& shown) {
  std::error_code code;
  for (const char* extension : kPictureExtensions) {
    fs::path other = path;
    other.replace_extension(extension);
    if (other != path && fs::is_regular_file(other, code)) {
      fs::path named(shown);
      named.replace_extension(extension);
      return " (there is " + named.generic_string() + ")";
    }
  }
  return "";
}

}  // namespace

bool ReadPictureFile(const std::string& path, RgbaImage& image, std::string& error) {
  std::error_code code;
  const uintmax_t size = fs::file_size(path, code);
  if (code) {
    error = "cannot be read (" + code.message() + ")";
    return false;
  }
  if (size > kLargestPictureFile) {
    error = "is " + std::to_string(size >> 20) + " MB, too large for a picture file";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, error)) return false;
  return DecodePicture(bytes, image, error);
}

bool ScenePictureFiles::Load(const std::string& file, PictureSpec& picture, std::string& error) {
  const fs::path relative(file);
  bool inside = relative.is_relative();
  for (const fs::path& part : relative) inside &= part != "..";
  if (!inside) {
    error = "the picture " + file + " lies outside the scene folder; name pictures relative to it";
    return false;
  }
  if (!IsPictureExtension(relative.extension().string())) {
    error = "the picture " + file + " is not a .png, .jpg, .webp or .svg file";
    return false;
  }
  const fs::path path = fs::path(folder_) / relative;
  std::error_code code;
  if (!fs::is_regular_file(path, code)) {
    error = "the picture " + file + " is missing from the scene folder" + Sibling(path, file);
    return false;
  }
  RgbaImage image;
  std::string why;
  if (!ReadPictureFile(path.string(), image, why) || !EncodeInkPicture(image, picture, why)) {
    error = "the picture " + file + " " + why;
    return false;
  }
  return true;
}

}  // namespace washi::scene
