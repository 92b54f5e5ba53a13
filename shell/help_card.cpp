/*
 * Builds the help card's text: the paper window's keys and how to quit. Its last line gives where
 * the memo store is kept.
 */
#include "shell/help_card.h"

#include "files/save_file.h"

namespace washi {

std::string HelpCardText(const std::string& saveDir) {
  // Only the closing path depends on saveDir; it comes from files::SaveFilePath and is appended to
  // the fixed text.
  return "Keys of the paper window\n"
         "\n"
         "Return, Space, Enter: go on, or press the highlighted item\n"
         "Tab, Shift+Tab, arrow keys: move the highlight over choices and memo items\n"
         "1 to 9: pick that choice\n"
         "Ctrl, held: go on page after page, up to the next choice or memo page\n"
         "Wheel up, Page Up: look back at earlier pages, up to 100\n"
         "Wheel down, Page Down: forward again; a click or Return comes back to the present\n"
         "M: mute or unmute the music\n"
         "F1 or ?: this card\n"
         "\n"
         "Escape freezes the scene; the window stays open.\n"
         "To quit: Ctrl+Q, or the cross at the right end of the title strip.\n"
         "\n"
         "The memo store is kept in " +
         files::SaveFilePath(saveDir) + "\n";
}

}  // namespace washi
