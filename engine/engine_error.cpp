/*
 * Builds the file error texts by placing the path inside fixed Japanese wording.
 */
#include "engine/engine_error.h"

namespace washi {

std::string FileOpenErrorText(const std::string& path) {
  return "ファイル " + path + " は開けません";
}

std::string FileWriteErrorText(const std::string& path) {
  return "ファイル " + path + " に書き込めません";
}

}  // namespace washi
