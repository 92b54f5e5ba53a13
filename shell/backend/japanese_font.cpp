#include "shell/backend/japanese_font.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

namespace washi {

namespace {

constexpr const char* DebianVlGothic = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";
constexpr FcChar32 Hiragana = 0x3042;  // あ
constexpr FcChar32 Kanji = 0x547D;     // 命

std::string FromFontconfig() {
  if (!FcInit()) return {};
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("VL Gothic:lang=ja"));
  if (pattern == nullptr) return {};
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match != nullptr) {
    // fontconfig always answers with some font: take it only if it has the
    // characters we need.
    FcCharSet* characters = nullptr;
    FcChar8* path = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch &&
        FcCharSetHasChar(characters, Hiragana) && FcCharSetHasChar(characters, Kanji) &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  // Nothing else in the player uses fontconfig: let it go.
  FcFini();
  return file;
}

}  // namespace

std::string FindJapaneseFont() {
  std::string file = FromFontconfig();
  std::error_code error;
  if (!file.empty() && std::filesystem::is_regular_file(file, error)) return file;
  if (std::filesystem::is_regular_file(DebianVlGothic, error)) return DebianVlGothic;
  return {};
}

}  // namespace washi
