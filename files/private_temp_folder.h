#pragma once

// A fresh folder in the system's temporary directory that only its owner can
// enter, removed with everything in it when the object goes: for a run that
// must start from no files and leave none behind.

#include <string>

namespace washi::files {

class PrivateTempFolder {
 public:
  // Makes the folder, named after `purpose` ("washi-render-XXXXXX"). Throws
  // FileError when it cannot be made.
  explicit PrivateTempFolder(const std::string& purpose);
  ~PrivateTempFolder();
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

  // Ends in a separator.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace washi::files
