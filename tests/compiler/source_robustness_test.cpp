// Garbled sources never crash the compiler: each one either compiles or is
// refused with mistakes that point into the file. (Under the sanitizers this
// also checks that no source makes the compiler read or write out of bounds.)

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/compiler/compiler_fixture.h"

namespace washi::testing {
namespace {

// WASHI_DEMO_SOURCE_DIR comes from the build. The file is read in binary so that every byte, \r
// included, reaches the compiler unchanged. A file that cannot be opened gives an empty string,
// which TheDemoSourceCompilesAsIs asserts against.
std::string DemoSource(const std::string& name) {
  std::ifstream in(std::filesystem::path(WASHI_DEMO_SOURCE_DIR) / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts newlines plus one, so "あ\n" has 2 lines. This lets an error point at the empty line after
// a final newline.
int LineCount(const std::string& text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Compiles `text` as block 2 of the demo scene and checks the outcome.
void CompileGarbled(const std::string& text) {
  // Blocks 0 and 1, tracks 1 to 3 and four 40 x 20 pictures exist, so that the demo's references
  // can resolve while block 2 carries the garbled text.
  SceneFixture fixture;
  fixture.Block(0, "あ\n").Block(1, "い\n").Block(2, text).Track(1).Track(2).Track(3);
  for (const char* name :
       {"art/night.png", "art/moon.png", "art/sky-lanterns-few.png", "art/sky-lanterns-many.png"}) {
    fixture.pictures.files[name] = SolidPicture(40, 20);
  }
  // Either outcome passes. On success, block 2 must be compiled and list something. On failure,
  // every error must have a line within the text, a column of at least 1 and a message.
  const scene::CompiledScene compiled = fixture.Compile();
  if (compiled.Errors.empty()) {
    ASSERT_TRUE(compiled.Blocks.count(2));
    EXPECT_FALSE(ListBlock(compiled.Blocks.at(2)).empty());
    return;
  }
  for (const scene::Diagnostic& error : compiled.Errors) {
    EXPECT_GE(error.Position.Line, 1) << error.Text();
    EXPECT_LE(error.Position.Line, LineCount(text)) << error.Text();
    EXPECT_GE(error.Position.Column, 1) << error.Text();
    EXPECT_FALSE(error.Message.empty());
  }
}

// The streamed errors.front() is evaluated only when the expectation fails, and the list is not
// empty then.
TEST(SourceRobustnessTest, TheDemoSourceCompilesAsIs) {
  const std::string text = DemoSource("block2.txt");
  ASSERT_FALSE(text.empty());
  SceneFixture fixture;
  fixture.Block(0, "あ\n").Block(1, "い\n").Block(2, text).Track(1).Track(2).Track(3);
  for (const char* name :
       {"art/night.svg", "art/moon.svg", "art/sky-lanterns-few.svg", "art/sky-lanterns-many.svg"}) {
    fixture.pictures.files[name] = SolidPicture(40, 20);
  }
  const std::vector<std::string> errors = fixture.Errors();
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Prefixes of 0, 37, 74, ... bytes, so cuts fall at many offsets, inside multibyte characters and
// commands among them.
TEST(SourceRobustnessTest, EveryCutOfASourceIsHandled) {
  const std::string text = DemoSource("block2.txt");
  for (size_t length = 0; length < text.size(); length += 37) CompileGarbled(text.substr(0, length));
}

TEST(SourceRobustnessTest, GarbledSourcesAreHandled) {
  const std::string text = DemoSource("block2.txt");
  // Pieces that the notation gives meaning to, and bytes that are not text.
  const std::vector<std::string> pieces = {"[",
                                           "]",
                                           "《",
                                           "》",
                                           "｜",
                                           "*",
                                           ";",
                                           "\n",
                                           " ",
                                           "[stop]",
                                           "[jump write]",
                                           "[choice done]",
                                           "[pick]",
                                           "[/pick]",
                                           "\"",
                                           "=",
                                           "\xff",
                                           "\xe3\x81",
                                           "[space 256]",
                                           "[block 2]",
                                           "[mode timed]",
                                           "漢字《",
                                           "\t",
                                           "\r"};
  // The fixed seed makes the 150 rounds the same on every run, so a failing round can be repeated.
  std::mt19937 random(20240601);
  for (int round = 0; round < 150; ++round) {
    std::string garbled = text;
    // Each round makes 1 to 6 edits.
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int edit = 0; edit < edits; ++edit) {
      // `at` can equal the size, which lets an insert land at the very end.
      const size_t at = random() % (garbled.size() + 1);
      switch (random() % 3) {
        case 0:
          garbled.insert(at, pieces[random() % pieces.size()]);
          break;
        case 1:
          // Erases 0 to 7 bytes. erase stops at the end of the string, and erasing at `at` equal
          // to the size removes nothing.
          garbled.erase(at, random() % 8);
          break;
        default:
          // A position at the end has no byte to overwrite, so it is skipped.
          if (at < garbled.size()) garbled[at] = static_cast<char>(random() % 256);
          break;
      }
    }
    // Labels any failure with its round number.
    SCOPED_TRACE("round " + std::to_string(round));
    CompileGarbled(garbled);
  }
}

}  // namespace
}  // namespace washi::testing
