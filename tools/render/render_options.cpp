/*
 * Holds the help text of `washi render` and turns the arguments after the command's name into a
 * RenderOptions. The shared command-line parser is driven by the option table below, and its
 * result is then copied field by field into the struct. An option that was not given keeps the
 * struct's default: an empty string for the paths, or 16 and 1000 for the two numbers. The two
 * numeric options are checked by cli::WholeNumber against the full uint32_t range.
 */
#include "tools/render/render_options.h"

#include <limits>

#include "cli/command_line.h"

namespace washi::render {

// The defaults quoted here (frame step 16, start tick 1000) are also written into RenderOptions,
// so a change to one must be made in the other. The exit statuses listed at the end are the
// contract scripts rely on.
const char* const RenderUsage =
    "usage: washi render GAME_DIR --out DIR [--events FILE] [--paper FILE] [--save-dir DIR]\n"
    "                    [--frame-ms N] [--start-tick N] [--skip-resting-turns]\n"
    "                    [--resume FILE] [--write-resume FILE]\n"
    "\n"
    "Plays a game folder without a window, one frame step a turn, and writes the\n"
    "frames and engine states that an events file asks for.\n"
    "\n"
    "  GAME_DIR          the game folder; blocks are read from GAME_DIR/Block/DIVn/Blockm.dat,\n"
    "                    except that, as in the player, a block file in a folder named $wk\n"
    "                    beside the current directory is taken first when there is one\n"
    "  --out DIR         where snaps and dumps are written; created if missing\n"
    "  --events FILE     the events file (below); without it: turns 60, snap frame.png\n"
    "  --paper FILE      a 640 x 352 grey picture (binary PGM P5 with maxval 255, or an\n"
    "                    8-bit grey PNG) used instead of the built-in paper texture\n"
    "  --save-dir DIR    the directory holding the save file ユーザー情報.ico; without it\n"
    "                    each run gets a fresh private folder in the temporary directory,\n"
    "                    removed when it ends, so every run starts with no save file\n"
    "  --frame-ms N      how far the tick moves after each turn (default 16)\n"
    "  --start-tick N    the tick of the first turn (default 1000)\n"
    "  --skip-resting-turns  leave out the turns on which a settled page changes\n"
    "                    nothing, as the player sleeps through them; the frames\n"
    "                    and dumps are the same, and the turns stepped are counted\n"
    "                    on standard output\n"
    "  --resume FILE     start from the resume point in FILE instead of from block 0;\n"
    "                    its timers go on from the first turn's tick. A point of\n"
    "                    another game or version of it, or a damaged one, is an error\n"
    "  --write-resume FILE  after the last command, write the resume point (the\n"
    "                    player's own format) to FILE, replacing it whole\n"
    "  --help            show this text\n"
    "\n"
    "Events file: UTF-8 text, one command a line; empty lines and lines starting\n"
    "with # are skipped. The whole file is checked before the first turn.\n"
    "  pointer X Y       the pointer's page position for the turns that follow\n"
    "  press left|right|middle   a press on the page, taken by the next turn\n"
    "  turns N           run N turns (one frame step each)\n"
    "  wait MS           move the tick on by MS without a turn\n"
    "  snap FILE         write the frame as .ppm (P6) or .png (8-bit RGB), relative to --out\n"
    "  dump FILE         write the engine state as JSON, relative to --out\n"
    "\n"
    "The pointer starts at (0, 0). Track requests and messages are recorded in\n"
    "the dump; messages and diagnostics also go to standard error.\n"
    "\n"
    "Exit status: 0 every command ran; 1 a runtime error (a block file that cannot\n"
    "be read, a save file or output that cannot be written); 2 bad options or a bad\n"
    "events file (nothing is run).\n";

namespace {

constexpr cli::OptionRule kOptions[] = {
    {"--out", "DIR", true}, {"--events", "FILE"}, {"--paper", "FILE"},
    {"--save-dir", "DIR"},  {"--frame-ms", "N"},  {"--start-tick", "N"},
    {"--skip-resting-turns", ""},
    {"--resume", "FILE"},   {"--write-resume", "FILE"},
};
// Used as the upper bound for --frame-ms and --start-tick, which are both uint32_t fields, so any
// value WholeNumber accepts fits the field it is stored in.
constexpr uint32_t kLargestNumber = std::numeric_limits<uint32_t>::max();

}  // namespace

RenderOptions ParseRenderOptions(std::span<char*> args) {
  const cli::CommandLine line = cli::ParseCommandLine(args, {"GAME_DIR", true, kOptions});
  RenderOptions options;
  options.help = line.help;
  // With --help the operand and --out may be absent, so returning before the dereferences below
  // keeps them from reading an empty optional.
  if (line.help) return options;
  options.gameDir = *line.operand;
  options.outDir = *line.Value("--out");
  // value_or("") makes an explicitly empty argument, such as --events "", behave exactly as if the
  // option were left out, since the struct treats an empty string as "not given".
  options.eventsFile = line.Value("--events").value_or("");
  options.paperFile = line.Value("--paper").value_or("");
  options.saveDir = line.Value("--save-dir").value_or("");
  options.skipRestingTurns = line.Has("--skip-resting-turns");
  options.resumeFile = line.Value("--resume").value_or("");
  options.writeResumeFile = line.Value("--write-resume").value_or("");
  // Only an option that was given overwrites the struct's default; a bad number makes WholeNumber
  // throw, naming the option.
  if (const auto frameMs = line.Value("--frame-ms")) {
    options.frameMs = cli::WholeNumber("--frame-ms", *frameMs, kLargestNumber);
  }
  if (const auto startTick = line.Value("--start-tick")) {
    options.startTick = cli::WholeNumber("--start-tick", *startTick, kLargestNumber);
  }
  return options;
}

}  // namespace washi::render
