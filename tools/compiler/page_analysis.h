#pragma once

// Follows every page of a block the way the player runs it, from each place a
// run can start (the block's start, after each [stop], each choice and click
// target) through jumps to the next [stop], and on the way:
//
//  - numbers the page's choices 1..9 (a choice's text takes its number as
//    group) and its storable memo glyphs from 17 up;
//  - checks the page's limits: 256 layout items, 255 glyphs drawn (the 256th
//    would blank the page), nine choices, group numbers up to 255, and
//    lines that would run past the bottom of the page;
//  - rejects a jump that loops back without a [stop] (the run would never
//    end) and a block change after text or choices on its page (the text
//    would be drawn from the new block's bytes).

#include <vector>

#include "tools/compiler/block_program.h"

namespace washi::scene {

void AnalysePages(BlockProgram& program, std::vector<SourceError>& errors);

}  // namespace washi::scene
