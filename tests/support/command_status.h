#pragma once

// A washi command run inside the test, for tests that look only at how it
// ends: its exit status as the washi program would return it.

#include <span>
#include <string>
#include <vector>

#include "cli/command_error.h"

namespace washi::testing {

inline int ExitStatusOf(void (*run)(std::span<char*>), std::vector<std::string> words) {
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  try {
    run(args);
    return static_cast<int>(cli::ExitStatus::Done);
  } catch (const cli::CommandError& error) {
    return static_cast<int>(error.Status());
  }
}

}  // namespace washi::testing
