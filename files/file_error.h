#pragma once

// The one error of file code outside the core: what was being done, to which
// file, and why it failed. Whoever catches it decides how to tell the user;
// the engine's host turns it into the engine's own texts.

#include <stdexcept>
#include <string>

namespace washi {

enum class FileAction { Read, Write, CreateFolder };

class FileError : public std::runtime_error {
 public:
  // what() reads "cannot read PATH: REASON" (or write, or create the folder).
  FileError(FileAction action, std::string path, std::string reason);

  FileAction Action() const { return action_; }
  const std::string& Path() const { return path_; }
  // What went wrong, without the file's name: a system error's text or a
  // sentence such as "is a directory".
  const std::string& Reason() const { return reason_; }

 private:
  FileAction action_;
  std::string path_;
  std::string reason_;
};

}  // namespace washi
