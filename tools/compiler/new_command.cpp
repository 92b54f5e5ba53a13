/*
 * Implements the `washi new` command. It reads one SCENE_DIR operand and accepts a folder that is
 * either absent or empty. It then creates that folder with any missing parents and writes the
 * sample scene kNewSceneSource into it as block0.txt. Each refusal or failure leaves as a
 * CommandError with the Failed status, and only success prints the next steps.
 */
#include "tools/compiler/new_command.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/command_error.h"
#include "cli/command_line.h"
#include "files/file_access.h"
#include "files/file_error.h"

namespace washi {

namespace {

namespace fs = std::filesystem;
using cli::CommandError;
using cli::ExitStatus;

constexpr const char* kUsage =
    "usage: washi new SCENE_DIR\n"
    "  Makes a scene folder with a commented block0.txt that shows text, ruby, a\n"
    "  choice and a page break, ready to build and play:\n"
    "    washi new my-scene && washi build my-scene -o my-game && washi play my-game\n"
    "  SCENE_DIR must not exist yet, or be an empty folder. How to write scenes:\n"
    "  washi help scene-format (the guide is scene-format.md in washi's\n"
    "  documentation folder).\n";

// Wraps a message as a Failed command error, so each check below can throw it in one expression.
CommandError Failure(const std::string& message) {
  return CommandError(ExitStatus::Failed, message);
}

}  // namespace

// Every character here is one the default Japanese font has, and every line
// fits the checks of `washi build`: a test builds it as it stands.
const std::string_view kNewSceneSource =
    R"(; block0.txt: the first block of the scene, where it starts.
; A line starting with ";" is a comment. Every other line is a paragraph:
; write it on one line, and the player flows it into lines by itself.
; The whole notation: run "washi help scene-format", or read scene-format.md
; in washi's documentation folder (share/doc/washi where washi is installed).

[centre]はじめての場面

　ここに文章を書く。一行が一つの段落になり、頁の幅で折り返される。
; Ruby (furigana): the reading in 《》 stands over the kanji just before it.
　夕暮《ゆうぐれ》の空に、灯りがひとつともった。
; With ｜ the reading covers everything from ｜ on, kana included.
　それは｜紙の灯り《かみのあかり》と呼ばれている。
; [stop] ends the page: the reader clicks, and the next page begins.
[stop]

; A choice: the text after [choice LABEL] can be clicked, and the scene goes
; on at the line *LABEL. A page holds up to nine choices.
どちらへ行こう。
[choice river]川べりへおりる
[choice hill]丘の上へのぼる
[stop]

*river
　せせらぎの音が近づいてくる。
[stop]
; [jump LABEL] goes on at the label; the [stop] above ended the page first.
[jump end]

*hill
　丘の上から、町の灯りが見える。
[stop]

*end
; The last page stays on the paper: no [stop] is needed after it.
[centre]おしまい
)";

void RunNewCommand(std::span<char*> args) {
  const cli::CommandLine line = cli::ParseCommandLine(args, {"SCENE_DIR", true, {}});
  // With help set, the usage goes to stdout and the command returns before reading the operand or
  // touching the file system.
  if (line.help) {
    std::fputs(kUsage, stdout);
    return;
  }
  const fs::path folder = *line.operand;
  std::error_code code;
  // An existing path is accepted only as an empty folder; a file there, or a folder holding
  // anything, stops the command before anything is made.
  if (fs::exists(folder, code)) {
    if (!fs::is_directory(folder, code)) throw Failure(folder.string() + " exists and is not a folder");
    if (!fs::is_empty(folder, code)) {
      throw Failure(folder.string() + " already holds files; give a new or empty folder for the scene");
    }
  }
  // For an existing empty folder this makes nothing and leaves code clear, so only a real failure
  // to create the folder or its parents throws.
  fs::create_directories(folder, code);
  if (code) throw Failure("cannot make " + folder.string() + ": " + code.message());
  const fs::path source = folder / "block0.txt";
  // "x": made here or not at all, so a file that appeared since the check
  // above is never overwritten.
  try {
    files::WriteWholeFile(source.string(),
                          {reinterpret_cast<const uint8_t*>(kNewSceneSource.data()), kNewSceneSource.size()},
                          files::WriteMode::CreateNew);
  } catch (const FileError& error) {
    // A write failure, including a block0.txt that appeared since the checks, is rethrown as a
    // command failure carrying the file layer's message.
    throw Failure(error.what());
  }
  // Success prints the written path and the build and play commands for this folder, leaving
  // GAME_DIR for the author to choose.
  std::printf("washi new: wrote %s\n  build and play it: washi build %s -o GAME_DIR && washi play GAME_DIR\n",
              source.string().c_str(), folder.string().c_str());
}

}  // namespace washi
