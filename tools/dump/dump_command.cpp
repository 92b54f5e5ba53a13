// washi dump BLOCK_FILE: lists a compiled block.

#include "tools/dump/dump_command.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "cli/command_error.h"
#include "cli/command_line.h"
#include "files/file_access.h"
#include "files/file_error.h"
#include "tools/dump/block_listing.h"

namespace washi {

namespace {

using cli::CommandError;
using cli::ExitStatus;

// Far above any block the player can load; guards against listing a huge
// file named by mistake.
constexpr uint64_t kLargestFile = 64 << 20;

// Printed to stdout for --help, after which the command returns without reading any file.
constexpr const char* kUsage =
    "usage: washi dump BLOCK_FILE [--previews]\n"
    "  Lists a compiled block: offsets, instructions and operands, label targets,\n"
    "  glyphs (as characters when the block's legend knows them, else as ink\n"
    "  previews) and pictures by size and palette. A file that is no valid block\n"
    "  is listed as far as it goes, and the exit status is 1.\n"
    "  --previews   show an ink preview under every glyph record\n";

// The one option, a flag that RunDumpCommand reads back through line.Has.
constexpr cli::OptionRule kOptions[] = {{"--previews", ""}};

// A folder is refused before any open. The size is checked against kLargestFile (64 << 20, that is
// 67,108,864 bytes) before a buffer of that size is allocated. A FileError is turned into a
// CommandError with the same message, so the caller only ever sees CommandError.
std::vector<uint8_t> ReadBlockBytes(const std::string& file) {
  if (files::IsDirectory(file)) {
    throw CommandError(ExitStatus::Failed,
                       file + " is a folder; name a block file such as GAME_DIR/Block/DIV0/Block0.dat");
  }
  try {
    files::ReadableFile in(file);
    if (in.Size() > kLargestFile) {
      throw CommandError(ExitStatus::Failed,
                         file + " is " + std::to_string(in.Size()) + " bytes, far too large to be a block");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(in.Size()));
    // Shrinks the buffer to the count Read returned, so fewer bytes than Size promised never leave
    // zeros at the end.
    bytes.resize(in.Read(bytes));
    return bytes;
  } catch (const FileError& error) {
    throw CommandError(ExitStatus::Failed, error.what());
  }
}

}  // namespace

// The listing is printed even for a damaged block; the status goes wrong only afterwards, through
// the thrown error.
void RunDumpCommand(std::span<char*> args) {
  const cli::CommandLine line = cli::ParseCommandLine(args, {"BLOCK_FILE", true, kOptions});
  if (line.help) {
    std::fputs(kUsage, stdout);
    return;
  }
  ListingOptions options;
  options.Previews = line.Has("--previews");
  const std::string& file = *line.operand;
  const std::vector<uint8_t> bytes = ReadBlockBytes(file);
  std::printf("; %s\n", file.c_str());
  const BlockListing listing = ListBlockWithProblems(bytes, options);
  // Writes exactly Text.size() bytes, with no format interpretation of the listing.
  std::fwrite(listing.Text.data(), 1, listing.Text.size(), stdout);
  // Flushes so that the whole listing is out before the error below travels up to whoever reports
  // it.
  std::fflush(stdout);
  // The listing shows where such a file goes wrong; the status tells a
  // script it is no block the player could run.
  if (!listing.Problems.empty()) {
    // Problems is non-empty here, so this cannot wrap; with 3 problems more is 2 and the message
    // ends "(and 2 more problems, marked in the listing)", with 2 it says "1 more problem", and
    // with 1 only the first sentence follows the colon.
    const size_t more = listing.Problems.size() - 1;
    throw CommandError(ExitStatus::Failed,
                       file + " is not a valid block: " + listing.Problems.front() +
                           (more == 0 ? ""
                                      : " (and " + std::to_string(more) + " more problem" +
                                            (more == 1 ? "" : "s") + ", marked in the listing)"));
  }
}

}  // namespace washi
