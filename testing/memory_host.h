#pragma once

// A host that keeps everything in memory and records what the engine asked
// for: the fake that the engine tests, the fuzz targets and the benchmarks
// drive.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/host.h"

namespace washi {

class MemoryHost : public Host {
 public:
  std::string exeDir = "/game/";
  std::string tempDir = "/tmp/";
  std::map<uint16_t, std::vector<uint8_t>> blocks;             // block number -> the file's bytes
  std::optional<std::array<uint8_t, MemoStoreSize>> saveData;  // the memo data of the save file, if any
  bool failSaveWrites = false;
  int saveWrites = 0;
  std::vector<std::pair<std::string, int>> tracks;  // ("play", n) or ("loop", n)
  std::vector<std::string> messages;
  std::vector<std::string> diagnostics;  // every diagnostic, scene stops included
  std::vector<std::string> sceneStops;
  std::vector<std::string> invalidOpcodePlaces;
  // A scene may ask for a track on every instruction of a run, millions of
  // times before the step limit stops it; a record that grew with each would
  // make one such scene cost the fuzzers seconds and hundreds of megabytes.
  // No test reads that far: what lies past the limit is only counted.
  static constexpr size_t RecordLimit = 1024;
  size_t unrecorded = 0;

  void AddBlock(uint16_t block, std::vector<uint8_t> bytes) { blocks[block] = std::move(bytes); }

  const std::string& ExeDir() const override { return exeDir; }
  const std::string& TempDir() const override { return tempDir; }
  // Refuses a missing block as the real host does, naming it under exeDir.
  size_t ReadBlock(uint16_t number, std::span<uint8_t> destination) override;
  bool ReadSaveFile(uint8_t (&data)[MemoStoreSize]) override;
  void WriteSaveFile(const uint8_t (&data)[MemoStoreSize]) override;
  void PlayTrack(uint8_t track) override { Record(tracks, {"play", track}); }
  void LoopTrack(uint8_t track) override { Record(tracks, {"loop", track}); }
  void ShowMessage(const std::string& text) override { Record(messages, text); }
  void ReportDiagnostic(const std::string& text) override { Record(diagnostics, text); }
  void ReportInvalidOpcode(const std::string& boxText, const std::string& place) override {
    Record(invalidOpcodePlaces, place);
    Host::ReportInvalidOpcode(boxText, place);
  }
  void ReportSceneStop(const std::string& text) override {
    Record(sceneStops, text);
    Record(diagnostics, text);
  }

 private:
  template <typename Entry>
  void Record(std::vector<Entry>& record, Entry entry) {
    if (record.size() < RecordLimit) {
      record.push_back(std::move(entry));
    } else {
      ++unrecorded;
    }
  }
};

}  // namespace washi
