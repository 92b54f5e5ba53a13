#pragma once

// Notices files of a scene folder being saved, through inotify: sources,
// pictures and tracks, in the folder and in every folder below it. Editors'
// own files (swap files, backups, hidden files) are not the scene and are
// passed over.

#include <string>
#include <string_view>
#include <vector>

namespace washi::preview {

// Whether a file of this name can be part of a scene: a block source, a
// picture or a track, by its extension.
bool IsSceneFileName(std::string_view name);

class FolderWatcher {
 public:
  // Starts watching `folder` and the folders below it. Throws FileError when
  // the folder cannot be watched.
  explicit FolderWatcher(const std::string& folder);
  ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // Reads what happened since the last call, without waiting: true when a
  // scene file was written, moved in or out, or removed. A folder made
  // meanwhile is watched from then on.
  bool TakeChanges();

 private:
  void Watch(const std::string& folder);

  int fd_ = -1;
  struct Watched {
    int descriptor;
    std::string path;
  };
  std::vector<Watched> folders_;
};

}  // namespace washi::preview
