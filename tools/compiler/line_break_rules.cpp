#include "tools/compiler/line_break_rules.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace washi::scene {

namespace {

// The Japanese line-break rules, one row per class. A line may not start with
// a closing mark, with the punctuation that belongs to the text before it,
// with a small kana, with the prolonged sound mark or with an iteration mark;
// it may not end with an opening mark. The ASCII forms follow the same rules
// so that mixed text behaves the same way.
struct BreakRule {
  const char32_t* characters;
  uint8_t flags;
};

constexpr BreakRule kBreakRules[] = {
    // Closing brackets and quotes.
    {U"」』）］｝〕〉》】〙〗〟’”｠»)]}", MayNotStartLine},
    // Punctuation that closes what comes before it.
    {U"、。，．・：；？！‼⁇⁈⁉,.:;?!", MayNotStartLine},
    // Small kana.
    {U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ", MayNotStartLine},
    // The prolonged sound mark and the wave dash that often stands for it.
    {U"ー〜～", MayNotStartLine},
    // Iteration marks.
    {U"ゝゞヽヾ々〻", MayNotStartLine},
    // Opening brackets and quotes.
    {U"「『（［｛〔〈《【〘〖〝‘“｟«([{", MayNotEndLine},
};

// The rules as one table sorted by character, made once: every glyph of
// every text line is looked up, and a search of a hundred sorted entries
// is a few comparisons where scanning each row's characters was hundreds.
struct FlaggedCharacter {
  char32_t character;
  uint8_t flags;
};

const std::vector<FlaggedCharacter>& SortedRules() {
  static const std::vector<FlaggedCharacter> table = [] {
    std::vector<FlaggedCharacter> entries;
    for (const BreakRule& rule : kBreakRules) {
      for (char32_t c : std::u32string_view(rule.characters)) entries.push_back({c, rule.flags});
    }
    std::sort(entries.begin(), entries.end(),
              [](const FlaggedCharacter& a, const FlaggedCharacter& b) { return a.character < b.character; });
    // A character in two rows carries both rows' flags.
    std::vector<FlaggedCharacter> merged;
    for (const FlaggedCharacter& entry : entries) {
      if (!merged.empty() && merged.back().character == entry.character) {
        merged.back().flags |= entry.flags;
      } else {
        merged.push_back(entry);
      }
    }
    return merged;
  }();
  return table;
}

}  // namespace

uint8_t BreakFlagsFor(char32_t character) {
  const std::vector<FlaggedCharacter>& table = SortedRules();
  const auto found = std::lower_bound(
      table.begin(), table.end(), character,
      [](const FlaggedCharacter& entry, char32_t wanted) { return entry.character < wanted; });
  return found != table.end() && found->character == character ? found->flags : 0;
}

bool IsKanji(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) ||    // CJK unified ideographs
         (c >= 0x3400 && c <= 0x4DBF) ||    // extension A
         (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
         (c >= 0x20000 && c <= 0x3FFFF) ||  // extensions B and later
         c == U'々' || c == U'〆' || c == U'〇' || c == U'ヶ';
}

bool IsWordCharacter(char32_t c) {
  if (c == U' ' || c == U'\t') return false;
  // Latin, Greek, Cyrillic and the other alphabetic scripts below the general
  // punctuation block, plus the curly quotes and dashes that sit inside words.
  return c < 0x2000 || (c >= 0x2010 && c <= 0x201F);
}

}  // namespace washi::scene
