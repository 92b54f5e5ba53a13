#pragma once

#include <stdexcept>
#include <string>

namespace washi {

// A failure that ends the current turn: a block or save file that cannot be
// read or written. The shell shows its text in an error box; the headless
// runner prints it and exits with status 1.
class EngineError : public std::runtime_error {
 public:
  explicit EngineError(const std::string& what) : std::runtime_error(what) {}
};

// "ファイル %s は開けません" filled with the file name.
std::string FileOpenErrorText(const std::string& path);
// "ファイル %s に書き込めません" filled with the file name: the save file.
std::string FileWriteErrorText(const std::string& path);

}  // namespace washi
