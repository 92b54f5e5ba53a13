// washi dump BLOCK_FILE: lists a compiled block.

#include "tools/dump/dump_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dump/block_listing.h"

namespace washi {

namespace {

// Far above any block the player can load; guards against listing a huge
// file named by mistake.
constexpr std::streamoff kLargestFile = 64 << 20;

constexpr const char* kUsage =
    "usage: washi dump BLOCK_FILE [--previews]\n"
    "  Lists a compiled block: offsets, instructions and operands, label targets,\n"
    "  glyphs (as characters when the block's legend knows them, else as ink\n"
    "  previews) and pictures by size and palette.\n"
    "  --previews   show an ink preview under every glyph record\n";

}  // namespace

int RunDumpCommand(std::span<char*> args) {
  ListingOptions options;
  std::string file;
  for (char* arg : args) {
    const std::string_view word = arg;
    if (word == "--help" || word == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (word == "--previews") {
      options.Previews = true;
    } else if (word.starts_with("-") && word.size() > 1) {
      std::fprintf(stderr, "washi dump: unknown option %s\n%s", arg, kUsage);
      return 2;
    } else if (file.empty()) {
      file = word;
    } else {
      std::fprintf(stderr, "washi dump: one block file at a time\n%s", kUsage);
      return 2;
    }
  }
  if (file.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::error_code code;
  if (std::filesystem::is_directory(file, code)) {
    std::fprintf(stderr,
                 "washi dump: %s is a folder; name a block file such as GAME_DIR/Block/DIV0/Block0.dat\n",
                 file.c_str());
    return 1;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "washi dump: cannot open %s: %s\n", file.c_str(), std::strerror(errno));
    return 1;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {
    std::fprintf(stderr, "washi dump: cannot read %s\n", file.c_str());
    return 1;
  }
  if (size > kLargestFile) {
    std::fprintf(stderr, "washi dump: %s is %lld bytes, far too large to be a block\n", file.c_str(),
                 static_cast<long long>(size));
    return 1;
  }
  in.seekg(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    std::fprintf(stderr, "washi dump: cannot read %s\n", file.c_str());
    return 1;
  }
  std::printf("; %s\n", file.c_str());
  const std::string listing = ListBlock(bytes, options);
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  return 0;
}

}  // namespace washi
