// Writes the binary seed inputs (scene blocks, a save file, resume points) into the
// fuzzers' corpus folders, so that the kept seeds can always be made again
// from readable code:
//
//   washi_fuzz_seeds fuzz/corpus

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/seed_scenes.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "washi_fuzz_seeds: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: washi_fuzz_seeds CORPUS_DIR\n");
    return 2;
  }
  const std::filesystem::path corpus = argv[1];
  bool written = true;
  for (const washi::fuzz::SeedBlock& block : washi::fuzz::SeedBlocks()) {
    written &= WriteFile(corpus / "block_fuzzer" / block.name, block.bytes);
  }
  written &= WriteFile(corpus / "save_file_fuzzer" / "memos.ico", washi::fuzz::SeedSaveFile());
  for (const washi::fuzz::SeedBlock& point : washi::fuzz::SeedResumePoints()) {
    written &= WriteFile(corpus / "resume_point_fuzzer" / point.name, point.bytes);
  }
  return written ? 0 : 1;
}
