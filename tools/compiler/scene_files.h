#pragma once

// The files of a scene folder:
//
//   block<N>.txt    the source of block N (0..255); block0.txt starts the scene
//   track<N>.wav    track N (0..255), also .flac, .ogg, .oga, .opus or .mp3;
//                   it goes into the game as CD/Track<N>.wav
//   pictures        PNG, JPEG, WebP or SVG files, named in sources relative
//                   to the folder
//
// and of the game folder the build makes from them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/compiler/picture_encoder.h"
#include "tools/compiler/scene_compiler.h"

namespace washi::scene {

struct SceneFolder {
  SceneSource Source;
  std::map<int, std::string> TrackFiles;  // track number -> path of its file
  // What the build should tell the author once: a source read in an
  // encoding other than UTF-8 ("scene/block1.txt: read as Shift-JIS (CP932)").
  std::vector<std::string> Notes;
};

// Reads the folder's block sources, in whatever encoding each has, and finds
// its tracks. Problems (no block0.txt, a badly named file, a source in no
// encoding washi reads, a track that is no sound) go to `errors`, each
// naming its file; the rest of the folder is still read, so that the
// compiler can check it too.
SceneFolder ReadSceneFolder(const std::string& folder, std::vector<Diagnostic>& errors);

// Pictures named in sources, read from the files inside the scene folder.
class ScenePictureFiles : public PictureProvider {
 public:
  explicit ScenePictureFiles(std::string folder) : folder_(std::move(folder)) {}
  bool Load(const std::string& file, PictureSpec& picture, std::string& error) override;

 private:
  std::string folder_;
};

// A file's bytes; false, with "cannot be read (reason)" in `error`, when it
// cannot be read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Writes a built game: every file goes into a new folder beside `gameFolder`,
// which replaces the old game only once everything is written. The old folder
// is replaced only if it is empty or holds nothing but a game (Block and CD
// folders), so a mistyped -o never deletes someone's files. Each track is
// written as the player takes it (ConvertTrack).
bool WriteGameFolder(const std::string& gameFolder, const std::map<int, std::vector<uint8_t>>& blocks,
                     const std::map<int, std::string>& tracks, std::string& error);

}  // namespace washi::scene
