/*
 * Builds the exceptions that commands throw; a usage error is a CommandError with status 2 and its
 * help pointer set.
 */
#include "cli/command_error.h"

#include <utility>

namespace washi::cli {

CommandError::CommandError(ExitStatus status, const std::string& message, std::vector<std::string> lines)
    : std::runtime_error(message), status_(status), lines_(std::move(lines)) {}

CommandError UsageError(const std::string& message) {
  CommandError error(ExitStatus::BadUsage, message);
  // The constructor takes no help flag, so this friend sets it directly.
  error.pointsToHelp_ = true;
  return error;
}

}  // namespace washi::cli
