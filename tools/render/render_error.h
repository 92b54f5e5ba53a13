#pragma once

#include <stdexcept>
#include <string>

namespace washi::render {

// A failure of the runner itself (an output file that cannot be written, a
// paper picture that cannot be used), with a message naming the file.
class RenderError : public std::runtime_error {
 public:
  explicit RenderError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace washi::render
