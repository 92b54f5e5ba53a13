#include "fonts/japanese_font.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

namespace washi {

namespace {

// Named first so that scenes compile to the same glyphs wherever the
// Debian font is installed; any other Japanese sans-serif font will do.
constexpr const char* Wanted = "VL Gothic,sans-serif:lang=ja";
constexpr const char* DebianVlGothic = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

// fontconfig answers every question with some font: one that lacks any of
// these does not draw Japanese text.
constexpr FcChar32 Samples[] = {
    0x3042,  // あ
    0x30A2,  // ア
    0x547D,  // 命
    0x3002,  // 。
};

bool DrawsJapanese(FcPattern* font) {
  FcCharSet* characters = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch) return false;
  for (FcChar32 sample : Samples)
    if (!FcCharSetHasChar(characters, sample)) return false;
  return true;
}

std::string FromFontconfig() {
  // A configuration of our own, destroyed afterwards: nothing stays loaded,
  // and nobody else's use of fontconfig is disturbed.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return {};
  std::string file;
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(Wanted))) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* path = nullptr;
      if (DrawsJapanese(match) && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
          path != nullptr) {
        file = reinterpret_cast<const char*>(path);
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return file;
}

}  // namespace

std::string FindJapaneseFont() {
  std::error_code error;
  std::string file = FromFontconfig();
  if (!file.empty() && std::filesystem::is_regular_file(file, error)) return file;
  if (std::filesystem::is_regular_file(DebianVlGothic, error)) return DebianVlGothic;
  return {};
}

}  // namespace washi
