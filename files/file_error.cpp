/*
 * Builds FileError's message from its action, path and reason, keeping path and reason apart for
 * callers that word their own texts.
 */
#include "files/file_error.h"

#include <utility>

namespace washi {

namespace {

std::string Describe(FileAction action, const std::string& path, const std::string& reason) {
  // Any action but Read and Write reads as folder creation.
  const char* doing = action == FileAction::Read    ? "cannot read "
                      : action == FileAction::Write ? "cannot write "
                                                    : "cannot create the folder ";
  return doing + path + ": " + reason;
}

}  // namespace

FileError::FileError(FileAction action, std::string path, std::string reason)
    : std::runtime_error(Describe(action, path, reason)),
      action_(action),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

}  // namespace washi
