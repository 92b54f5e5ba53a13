// Runs every kept fuzz input through its target: the seeds of each corpus and
// every input that ever crashed one. A target checks its own promises and
// aborts when one breaks; the sanitizer build catches what the checks do not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#define WASHI_FUZZ_TARGET(name) extern "C" int name##_TestOneInput(const uint8_t* data, size_t size);
WASHI_FUZZ_TARGET(block_fuzzer)
WASHI_FUZZ_TARGET(save_file_fuzzer)
WASHI_FUZZ_TARGET(events_fuzzer)
WASHI_FUZZ_TARGET(scene_source_fuzzer)
WASHI_FUZZ_TARGET(picture_reader_fuzzer)
WASHI_FUZZ_TARGET(track_reader_fuzzer)
WASHI_FUZZ_TARGET(command_line_fuzzer)
WASHI_FUZZ_TARGET(resume_point_fuzzer)
#undef WASHI_FUZZ_TARGET

namespace {

struct FuzzTarget {
  const char* name;  // also its folder under fuzz/corpus and fuzz/crashes
  int (*run)(const uint8_t* data, size_t size);
};

const FuzzTarget kTargets[] = {
    {"block_fuzzer", block_fuzzer_TestOneInput},
    {"save_file_fuzzer", save_file_fuzzer_TestOneInput},
    {"events_fuzzer", events_fuzzer_TestOneInput},
    {"scene_source_fuzzer", scene_source_fuzzer_TestOneInput},
    {"picture_reader_fuzzer", picture_reader_fuzzer_TestOneInput},
    {"track_reader_fuzzer", track_reader_fuzzer_TestOneInput},
    {"command_line_fuzzer", command_line_fuzzer_TestOneInput},
    {"resume_point_fuzzer", resume_point_fuzzer_TestOneInput},
};

// Names the target in test listings instead of dumping its bytes.
void PrintTo(const FuzzTarget& target, std::ostream* out) {
  *out << target.name;
}

std::vector<std::filesystem::path> KeptInputs(const char* kind, const char* target) {
  const std::filesystem::path folder = std::filesystem::path(WASHI_FUZZ_DIR) / kind / target;
  std::vector<std::filesystem::path> inputs;
  if (!std::filesystem::is_directory(folder)) return inputs;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KeptInputsTest : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(KeptInputsTest, RunCleanly) {
  const FuzzTarget& target = GetParam();
  const std::vector<std::filesystem::path> seeds = KeptInputs("corpus", target.name);
  // Without seeds a wrong folder would pass unnoticed.
  ASSERT_FALSE(seeds.empty()) << "no seeds in " << WASHI_FUZZ_DIR << "/corpus/" << target.name;

  const uint8_t nothing = 0;  // libFuzzer hands an empty input over as a valid pointer too
  EXPECT_EQ(target.run(&nothing, 0), 0) << "the empty input";
  std::vector<std::filesystem::path> inputs = seeds;
  const std::vector<std::filesystem::path> crashes = KeptInputs("crashes", target.name);
  inputs.insert(inputs.end(), crashes.begin(), crashes.end());
  for (const std::filesystem::path& path : inputs) {
    // A failed check aborts the whole program: this line names the input.
    std::fprintf(stderr, "%s: %s\n", target.name, path.c_str());
    const std::vector<uint8_t> bytes = ReadFile(path);
    EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, KeptInputsTest, ::testing::ValuesIn(kTargets),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
