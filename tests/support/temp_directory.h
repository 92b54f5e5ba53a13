#pragma once

// A fresh directory for each test, removed afterwards, with helpers to put
// and look at files in it.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace washi::testing {

// A new folder in the system's temporary folder whose name starts with
// `prefix`; its path ends in '/'. Empty when none can be made.
inline std::string MakeTemporaryFolder(const std::string& prefix) {
#ifdef _WIN32
  // No mkdtemp: a random name, made only if no one else has it.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(random() % 1000000000u));
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) return path.generic_string() + "/";
  }
  return {};
#else
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern + "/";
#endif
}

class TempDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTemporaryFolder("washi-test-");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
#ifndef _WIN32
    ::chmod(dir.c_str(), 0700);
#endif
    std::filesystem::remove_all(dir);
  }

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(dir + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << name;
  }

  std::vector<uint8_t> Contents(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Names in the directory, to see that nothing was left behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    return names;
  }

  std::string dir;  // ends in '/'
};

}  // namespace washi::testing
