#include "tools/render/render_options.h"

#include <charconv>
#include <string_view>

namespace washi::render {

const char* const RenderUsage =
    "usage: washi render GAME_DIR --out DIR [--events FILE] [--paper FILE] [--save-dir DIR]\n"
    "                    [--frame-ms N] [--start-tick N] [--skip-resting-turns]\n"
    "\n"
    "Plays a game folder without a window, one frame step a turn, and writes the\n"
    "frames and engine states that an events file asks for.\n"
    "\n"
    "  GAME_DIR          the game folder; blocks are read from GAME_DIR/Block/DIVn/Blockm.dat\n"
    "                    (after ../$wk/Block/DIVn/Blockm.dat relative to the current directory)\n"
    "  --out DIR         where snaps and dumps are written; created if missing\n"
    "  --events FILE     the events file (below); without it: turns 60, snap frame.png\n"
    "  --paper FILE      a 640 x 352 grey picture (binary PGM P5 with maxval 255, or an\n"
    "                    8-bit grey PNG) used instead of the built-in paper texture\n"
    "  --save-dir DIR    the directory holding the save file ユーザー情報.ico\n"
    "                    (default: $TMPDIR, or /tmp)\n"
    "  --frame-ms N      how far the tick moves after each turn (default 16)\n"
    "  --start-tick N    the tick of the first turn (default 1000)\n"
    "  --skip-resting-turns  leave out the turns on which a settled page changes\n"
    "                    nothing, as the player sleeps through them; the frames\n"
    "                    and dumps are the same, and the turns stepped are counted\n"
    "                    on standard output\n"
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

bool ParseUnsigned(std::string_view text, uint32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

std::string ParseRenderOptions(std::span<char*> args, RenderOptions& options) {
  bool seen[6] = {};
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return "";
    }
    if (arg == "--skip-resting-turns") {
      if (options.skipRestingTurns) return std::string(arg) + " given twice";
      options.skipRestingTurns = true;
      continue;
    }
    if (arg.size() < 2 || arg.substr(0, 2) != "--") {
      if (arg.size() > 1 && arg[0] == '-') return "unknown option '" + std::string(arg) + "'";
      if (!options.gameDir.empty())
        return "more than one GAME_DIR: '" + options.gameDir + "' and '" + std::string(arg) + "'";
      if (arg.empty()) return "GAME_DIR is empty";
      options.gameDir = arg;
      continue;
    }
    std::string_view name = arg;
    std::string value;
    bool haveValue = false;
    if (const size_t equals = arg.find('='); equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      haveValue = true;
    }
    static constexpr std::string_view names[6] = {"--out",      "--events",   "--paper",
                                                  "--save-dir", "--frame-ms", "--start-tick"};
    int which = -1;
    for (int n = 0; n < 6; ++n) {
      if (name == names[n]) which = n;
    }
    if (which < 0) return "unknown option '" + std::string(name) + "'";
    if (seen[which]) return std::string(name) + " given twice";
    seen[which] = true;
    if (!haveValue) {
      if (i + 1 >= args.size()) return std::string(name) + " needs a value";
      value = args[++i];
    }
    if (value.empty()) return std::string(name) + " needs a value";
    switch (which) {
      case 0:
        options.outDir = value;
        break;
      case 1:
        options.eventsFile = value;
        break;
      case 2:
        options.paperFile = value;
        break;
      case 3:
        options.saveDir = value;
        break;
      case 4:
        if (!ParseUnsigned(value, options.frameMs))
          return "--frame-ms '" + value + "' is not a whole number from 0 to 4294967295";
        break;
      case 5:
        if (!ParseUnsigned(value, options.startTick))
          return "--start-tick '" + value + "' is not a whole number from 0 to 4294967295";
        break;
    }
  }
  if (options.gameDir.empty()) return "GAME_DIR is missing";
  if (options.outDir.empty()) return "--out DIR is missing";
  return "";
}

}  // namespace washi::render
