#pragma once

// End-to-end runs of the real `washi render`: each test gets a folder with a
// game, a working directory, an output directory and a save directory, and
// compares frames with the golden ones under tests/render/golden.
//
// Golden frames are re-made with scripts/rebaseline-goldens.sh (it sets
// WASHI_REBASELINE=1); a mismatch writes a diff image and names it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/json_value.h"

namespace washi::testing {

struct CommandResult {
  int status = -1;  // the exit status, or 128 + signal
  std::string out, err;
};

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes block `block` where the runner's second candidate name finds it
  // under `gameDir` (or under `base`, which ends in '/').
  void PutBlock(uint16_t block, const std::vector<uint8_t>& bytes);
  void PutBlockUnder(const std::string& base, uint16_t block, const std::vector<uint8_t>& bytes);
  void PutText(const std::string& path, const std::string& text) const;

  // `washi render GAME_DIR --out OUT --save-dir SAVE --paper PAPER --events FILE`
  // with `events` as the file's text, then `extra` arguments. The same run
  // with --skip-resting-turns, from a copy of the save folder into folders of
  // its own, must give the same status, messages, frames, dumps and save
  // file; a difference fails the test.
  CommandResult Render(const std::string& events, const std::vector<std::string>& extra = {});
  // `washi` with exactly these arguments, run in `workDir`, with `environment`
  // ("NAME=value") added to this process's own.
  CommandResult RunWashi(const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {}) const;

  void ExpectSameRun(const CommandResult& result, CommandResult twin, const std::string& twinOut,
                     const std::string& twinSave) const;

  JsonValue Dump(const std::string& name) const;
  std::vector<uint8_t> Bytes(const std::string& path) const;
  bool Exists(const std::string& path) const;

  // Compares the PNG snap `snap` (in outDir) with golden frame `golden`.
  void ExpectGolden(const std::string& snap, const std::string& golden) const;

  std::string root;     // everything below lives here; removed afterwards
  std::string gameDir;  // GAME_DIR, ending in '/'
  std::string workDir;  // the runner's current directory; its "../$wk" is ours too
  std::string outDir;
  std::string saveDir;
  std::string paperFile;  // a flat grey paper (200), so that goldens show only the scene
};

inline std::string SaveFileIn(const std::string& dir) {
  return dir + "ユーザー情報.ico";
}

}  // namespace washi::testing
