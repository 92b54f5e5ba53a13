// What names a download and what it says: the file name made of a title, the
// titles refused, and the desktop entry's escapes.

#include <gtest/gtest.h>

#include <string>

#include "tools/export/export_contents.h"

namespace washi::exporting {
namespace {

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Each case pairs a title with the archive name expected. Characters Windows refuses in names
// become "-", and spaces and dots at either end are stripped. A title left empty becomes "game". A
// device name such as con, Nul or LPT3, bare or with an extension and in any case, gets "-game"
// added; longer names that only begin like one, as console or com10, stay as they are.
TEST(ExportNames, ATitleBecomesANameEverySystemTakes) {
  struct Case {
    std::string title;
    std::string name;
  };
  // The last case cuts 63 'a' + " .b" at 64 bytes to 63 'a' + " ", and the trailing space is then
  // stripped, leaving 63 'a'.
  const Case cases[] = {
      {"紙の灯り", "紙の灯り"},
      {"My Game", "My Game"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j"},
      {"  .hidden. ", "hidden"},
      {"...", "game"},
      {"", "game"},
      {"con..", "con-game"},
      {"Nul.txt", "Nul.txt-game"},
      {"LPT3", "LPT3-game"},
      {"console", "console"},
      {"com10", "com10"},
      // 21 three-byte characters are 63 bytes; the 22nd would pass 64 and goes whole.
      {Repeated("灯", 22), Repeated("灯", 21)},
      {std::string(64, 'a') + "b", std::string(64, 'a')},
      {std::string(63, 'a') + " .b", std::string(63, 'a')},
  };
  // The title is streamed into the failure message so that a failure inside the shared loop names
  // its case.
  for (const Case& test : cases) EXPECT_EQ(ArchiveName(test.title), test.name) << test.title;
}

// TitleProblem gives an empty string for a title it accepts and otherwise one sentence. The NUL
// case builds its string with an explicit length of 5, so the std::string holds the NUL and the
// 'x' after it.
TEST(ExportNames, ATitleWithControlCharactersIsRefused) {
  struct Case {
    std::string title;
    std::string problem;
  };
  const Case cases[] = {
      {"紙の灯り", ""},
      {"Tab\there", "the title holds a control character"},
      {"two\nlines", "the title holds a control character"},
      {std::string("nul\0x", 5), "the title holds a control character"},
      {"del\x7f", "the title holds a control character"},
      {"", "the title is empty"},
  };
  for (const Case& test : cases) EXPECT_EQ(TitleProblem(test.title), test.problem) << test.title;
}

// The Name line doubles the title's backslash, so the desktop file's own string escaping yields
// the title again. The title's non-ASCII text passes through unchanged.
TEST(ExportNames, TheDesktopEntryNamesTheTitleAndStartsThePlayScriptBesideIt) {
  ExportedGame game;
  game.Title = "back\\slash 灯";
  game.Name = ArchiveName(game.Title);
  const std::string entry = DesktopEntry(game);
  // The "\n" on both sides makes the search match a whole Name= line, not the tail of some other
  // key.
  EXPECT_NE(entry.find("\nName=back\\\\slash 灯\n"), std::string::npos) << entry;
  // Unescaped twice (the file's strings, then Exec's quoting), the command is
  // sh -c 'exec "$(dirname "$0")/play.sh"' with the entry's own path as $0.
  EXPECT_NE(entry.find("\nExec=sh -c \"exec \\\\\"\\\\$(dirname \\\\\"\\\\$0\\\\\")/play.sh\\\\\"\" %k\n"),
            std::string::npos)
      << entry;
}

// WindowsContents puts every entry under one top folder named by ArchiveName, so the title's ':'
// becomes '-'. The second argument supplies the bytes stored as washi.exe.
TEST(ExportNames, TheWindowsDownloadHoldsItsFilesUnderTheNameWithCrLfTexts) {
  ExportedGame game;
  game.Title = "灯: 一";
  game.Name = ArchiveName(game.Title);
  game.Version = "9.9";
  game.GameFiles = {{"Block/DIV0/Block0.dat", EntryKind::File, {1, 2, 3}},
                    {"CD/Track1.wav", EntryKind::File, {4}}};
  // Expected order: the top folder, the executable, README and LICENSE, then the game files, with
  // each parent folder listed once before its contents.
  const std::vector<ArchiveEntry> entries = WindowsContents(game, {'M', 'Z'});
  std::vector<std::string> paths;
  for (const ArchiveEntry& entry : entries) paths.push_back(entry.Path);
  const std::vector<std::string> expected = {"灯- 一",
                                             "灯- 一/washi.exe",
                                             "灯- 一/README.txt",
                                             "灯- 一/LICENSE.txt",
                                             "灯- 一/Block",
                                             "灯- 一/Block/DIV0",
                                             "灯- 一/Block/DIV0/Block0.dat",
                                             "灯- 一/CD",
                                             "灯- 一/CD/Track1.wav"};
  EXPECT_EQ(paths, expected);
  // The README is entries[2], going by the expected order above.
  const std::string readme(entries[2].Bytes.begin(), entries[2].Bytes.end());
  // Because rfind starts at position 0, it only finds a match at the very start. This checks that
  // the readme opens with the unaltered title, colon kept, followed by CRLF.
  EXPECT_EQ(readme.rfind("灯: 一\r\n", 0), 0u) << readme;
  EXPECT_EQ(readme.find("\n\n"), std::string::npos) << "a line ends in \\n alone";
  EXPECT_NE(readme.find("washi 9.9"), std::string::npos);
  // The licence file carries both the MIT and the Zope Public License texts.
  const std::string licence(entries[3].Bytes.begin(), entries[3].Bytes.end());
  EXPECT_NE(licence.find("MIT License"), std::string::npos);
  EXPECT_NE(licence.find("Zope Public License"), std::string::npos);
}

}  // namespace
}  // namespace washi::exporting
