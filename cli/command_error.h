#pragma once

// How a washi command fails. A command that cannot do its work throws a
// CommandError; cli::RunCommand alone prints it on standard error and returns
// its status, so that all commands fail the same way.

#include <stdexcept>
#include <string>
#include <vector>

namespace washi::cli {

enum class ExitStatus : int {
  Done = 0,
  // The work could not be done: a file that cannot be read or written, a
  // scene source with mistakes.
  Failed = 1,
  // The command line, or an input file it names, is wrong; nothing was done.
  BadUsage = 2,
};

class CommandError : public std::runtime_error {
 public:
  // `message` (what()) is printed after "washi COMMAND: "; it may be empty
  // when `lines` say it all. `lines` stand on their own, each naming its
  // file and place ("events:3: ..."), and are printed first, as they are.
  CommandError(ExitStatus status, const std::string& message, std::vector<std::string> lines = {});

  ExitStatus Status() const { return status_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // True when the command line itself was wrong: the user is then told how
  // to see the options.
  bool PointsToHelp() const { return pointsToHelp_; }

 private:
  friend CommandError UsageError(const std::string& message);

  ExitStatus status_;
  std::vector<std::string> lines_;
  bool pointsToHelp_ = false;
};

// A wrong command line: status 2, and a pointer to the command's --help.
CommandError UsageError(const std::string& message);

}  // namespace washi::cli
