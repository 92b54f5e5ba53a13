#pragma once

// The files suite's fixtures: a fresh directory for each test, and a host on
// the real file system that records its diagnostics.

#include <string>
#include <vector>

#include "files/file_host.h"
#include "tests/support/temp_directory.h"

namespace washi::testing {

class RecordingFileHost : public FileHost {
 public:
  using FileHost::FileHost;
  std::vector<std::string> diagnostics;
  void PlayTrack(uint8_t) override {}
  void LoopTrack(uint8_t) override {}
  void ShowMessage(const std::string&) override {}
  void ReportDiagnostic(const std::string& text) override { diagnostics.push_back(text); }
};

}  // namespace washi::testing
