#pragma once

// The engine's host for the headless runner: real files, with track requests
// and messages recorded for the state dump instead of played or shown.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "files/file_host.h"

namespace washi::render {

class RenderHost : public FileHost {
 public:
  // Messages and diagnostics are also printed on `errors` as they come.
  RenderHost(const std::string& exeDir, const std::string& tempDir, std::FILE* errors)
      : FileHost(exeDir, tempDir), errors_(errors) {}

  void PlayTrack(uint8_t track) override { tracks.emplace_back("play", track); }
  void LoopTrack(uint8_t track) override { tracks.emplace_back("loop", track); }
  void ShowMessage(const std::string& text) override;
  void ReportDiagnostic(const std::string& text) override;

  std::vector<std::pair<std::string, int>> tracks;  // ("play", n) or ("loop", n), in order
  std::vector<std::string> messages;
  std::vector<std::string> diagnostics;

 private:
  std::FILE* errors_;
};

}  // namespace washi::render
