/*
 * Returns the help card's fixed text with the memo store's file added as its last line.
 */
#include "player/help_card.h"

namespace washi {

std::string HelpCardText(const std::string& saveFile) {
  // The literal parts join by adjacency into one literal, so the first + builds a std::string from
  // it and saveFile, and the text always ends in a newline.
  return "Keys of the paper window\n"
         "\n"
         "Return, Space, Enter: go on, or press the highlighted item\n"
         "Tab, Shift+Tab, arrows: move the highlight over the items\n"
         "1 to 9: pick that choice\n"
         "Ctrl, held: skip on, up to a choice or a memo page\n"
         "Wheel up, Page Up: look back, up to 100 pages\n"
         "Wheel down, Page Down: forward again\n"
         "A click or Return: back to the present\n"
         "M: mute or unmute the music\n"
         "F11: full screen, and back\n"
         "F1 or ?: this card\n"
         "\n"
         "Escape freezes the scene; the window stays open.\n"
         "To quit: Ctrl+Q, or the cross at the title strip's right end.\n"
         "\n"
         "The memo store is kept in\n" +
         saveFile + "\n";
}

}  // namespace washi
