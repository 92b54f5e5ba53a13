#include "player/player_host.h"

#include <cstdio>

#include "engine/engine_error.h"
#include "files/block_files.h"
#include "files/file_access.h"
#include "files/file_error.h"
#include "files/game_folder.h"
#include "files/save_file.h"
#include "files/save_folder.h"

namespace washi {

size_t PlayerHost::ReadBlock(uint16_t number, std::span<uint8_t> destination) {
  try {
    const size_t length = FileHost::ReadBlock(number, destination);
    blockRead_ = true;
    return length;
  } catch (const EngineError& error) {
    // Only the start can find the folder not to be a game at all.
    if (blockRead_) throw;
    const std::string note = files::NotAGameNote(ExeDir());
    if (note.empty()) throw;
    throw EngineError(std::string(error.what()) + "\n" + note);
  }
}

void PlayerHost::WriteSaveFile(const uint8_t (&data)[MemoStoreSize]) {
  if (saveFolder_ == SaveFolder::MadeOnSave) {
    try {
      files::MakePrivateFolders(TempDir());
    } catch (const FileError& error) {
      throw EngineError(FileWriteErrorText(files::SaveFilePath(TempDir())) + " (" + error.what() + ")");
    }
  }
  FileHost::WriteSaveFile(data);
}

void PlayerHost::ShowMessage(const std::string& text) {
  // Also on standard error, so that a scene author running from a terminal
  // keeps a record of it.
  std::fprintf(stderr, "washi: %s\n", text.c_str());
  application_.ShowMessage(text);
}

void PlayerHost::ReportDiagnostic(const std::string& text) {
  std::fprintf(stderr, "washi: %s\n", text.c_str());
}

void PlayerHost::ReportSceneStop(const std::string& text) {
  std::fprintf(stderr, "washi: %s\n", text.c_str());
  application_.RecordFailure();
  if (stopShown_) return;
  stopShown_ = true;
  application_.ShowMessage(text);
}

void PlayerHost::ReportInvalidOpcode(const std::string& boxText, const std::string& place) {
  ReportSceneStop(boxText + "\n" + place + ": an opcode washi does not know; the scene stops here");
}

std::string PlayerHost::BlockFileName(uint16_t number) const {
  // The same choice of candidate as the read made.
  const std::string first = files::FirstBlockCandidate(number);
  return files::FileExists(first) ? first : files::SecondBlockCandidate(ExeDir(), number);
}

}  // namespace washi
