#pragma once

// Small scenes made with the block writer, each using one family of
// instructions the way a real scene does. They seed the block fuzzer's
// corpus, and the memo page is the stage the save-file fuzzer plays on.

#include <cstdint>
#include <string>
#include <vector>

namespace washi::fuzz {

struct SeedBlock {
  std::string name;  // file name in the corpus
  std::vector<uint8_t> bytes;
};

// Flowing text with break flags, spaces and ruby; every alignment; a timed
// page with its click target; a still page.
std::vector<uint8_t> TextScene();
// Three choices leading to pages that jump, change block and stop.
std::vector<uint8_t> ChoiceScene();
// Pictures cross-fading on all four layers under a changed layer limit, with
// tracks started once and in a loop.
std::vector<uint8_t> PictureScene();
// A memo page: both memo lists, page buttons, a delete glyph, storable
// glyphs (one as large as a memo slot holds), a save, and a choice that
// resumes the saved block.
std::vector<uint8_t> MemoScene();

std::vector<SeedBlock> SeedBlocks();

// A save file as the engine writes it after a few memo stores on both pages.
std::vector<uint8_t> SeedSaveFile();

// The blocks the resume-point fuzzer's game holds, by number: the choices
// (which go on into block 1), the pictures, the text, the memo page.
std::vector<uint8_t> ResumeGameBlock(uint16_t block);
inline constexpr uint16_t ResumeGameBlocks = 4;
// Resume points taken while that game plays: on each block's pages, mid-fade
// and settled.
std::vector<SeedBlock> SeedResumePoints();

}  // namespace washi::fuzz
