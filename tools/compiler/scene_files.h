#pragma once

// The files of a scene folder:
//
//   block<N>.txt    the source of block N (0..255); block0.txt starts the scene
//   track<N>.wav    track N (0..255), copied into the game as CD/Track<N>.wav
//   any .png        pictures, named in sources relative to the folder
//
// and of the game folder the build makes from them.

#include <map>
#include <string>
#include <vector>

#include "tools/compiler/picture_encoder.h"
#include "tools/compiler/scene_compiler.h"

namespace washi::scene {

struct SceneFolder {
  SceneSource Source;
  std::map<int, std::string> TrackFiles;  // track number -> path
};

// Reads the folder's block sources and finds its tracks. Problems (no
// block0.txt, a badly named block file, an unreadable file, a track that is
// not a wave file) go to `errors` as whole sentences naming the file.
SceneFolder ReadSceneFolder(const std::string& folder, std::vector<std::string>& errors);

// Pictures named in sources, read from PNG files inside the scene folder.
class ScenePictureFiles : public PictureProvider {
 public:
  explicit ScenePictureFiles(std::string folder) : folder_(std::move(folder)) {}
  bool Load(const std::string& file, PictureSpec& picture, std::string& error) override;

 private:
  std::string folder_;
};

// Reads a PNG file into RGBA pixels; refuses pictures larger than the page
// before it decodes them.
bool ReadPng(const std::string& path, RgbaImage& image, std::string& error);

// Checks that a file is a RIFF wave file with sound in it.
bool IsWaveFile(const std::string& path, std::string& error);

// Writes a built game: every file goes into a new folder beside `gameFolder`,
// which replaces the old game only once everything is written. The old folder
// is replaced only if it is empty or holds nothing but a game (Block and CD
// folders), so a mistyped -o never deletes someone's files.
bool WriteGameFolder(const std::string& gameFolder, const std::map<int, std::vector<uint8_t>>& blocks,
                     const std::map<int, std::string>& tracks, std::string& error);

}  // namespace washi::scene
