/*
 * Explains why a named folder cannot be played, looking for block 0 where the block reader looks,
 * then for a scene's source.
 */
#include "files/game_folder.h"

#include "files/block_files.h"
#include "files/file_access.h"

namespace washi::files {

std::string NotAGameNote(const std::string& gameDir) {
  // Both candidates are tested, as the reader tries both; either one makes the folder a game.
  if (FileExists(FirstBlockCandidate(0)) || FileExists(SecondBlockCandidate(gameDir, 0))) return {};
  if (FileExists(gameDir + "block0.txt")) {
    return "The folder " + gameDir +
           " holds the source of a scene (block0.txt), not a game: build it first with 'washi build " +
           gameDir + " -o GAME_DIR', then play GAME_DIR.";
  }
  return "The folder " + gameDir +
         " is not a game folder: a game folder holds the compiled blocks Block/DIV<n>/Block<m>.dat, from "
         "Block/DIV0/Block0.dat on, and the tracks CD/Track<n>.wav.";
}

}  // namespace washi::files
