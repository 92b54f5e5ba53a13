#include <fontconfig/fontconfig.h>

#include "tools/compiler/glyph_rasteriser.h"

namespace washi::scene {

std::optional<std::string> FindJapaneseFont(std::string& error) {
  // A private configuration, destroyed afterwards: nothing stays loaded.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) {
    error = "fontconfig could not load its configuration; name a font with --font FILE";
    return std::nullopt;
  }
  std::optional<std::string> file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  if (match != nullptr) {
    FcChar8* path = nullptr;
    FcLangSet* languages = nullptr;
    const bool japanese = FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
                          FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    if (japanese && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  if (!file) {
    error =
        "no Japanese font is installed (fontconfig finds none for lang=ja); install fonts-vlgothic or name a "
        "font with --font FILE";
  }
  return file;
}

}  // namespace washi::scene
