// `washi render`: the main loop with the window taken away. Each turn is one
// frame step; the events file moves the pointer, presses buttons and asks for
// frames and state dumps.

#include "tools/render/render_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_error.h"
#include "engine/engine.h"
#include "engine/engine_error.h"
#include "engine/resume_point.h"
#include "files/file_access.h"
#include "files/file_error.h"
#include "files/private_temp_folder.h"
#include "files/resume_point_file.h"
#include "files/utf8_path.h"
#include "tools/render/events_file.h"
#include "tools/render/frame_images.h"
#include "tools/render/render_command.h"
#include "tools/render/render_host.h"
#include "tools/render/render_options.h"
#include "tools/render/state_dump.h"

namespace washi {

namespace {

using cli::CommandError;
using cli::ExitStatus;
using cli::UsageError;

// Output names are always taken inside the output directory, even when they
// start with '/'; missing folders on the way are made.
std::string OutputPath(const std::string& outDir, const std::string& file) {
  const std::string path = files::WithTrailingSeparator(outDir) + file;
  const std::filesystem::path parent = files::Utf8Path(path).parent_path();
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) throw FileError(FileAction::CreateFolder, files::Utf8Text(parent), error.message());
  return path;
}

void WriteText(const std::string& path, const std::string& text) {
  files::WriteWholeFile(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// The whole events file, checked before anything runs.
std::vector<render::EventCommand> ReadEventsFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = files::ReadWholeFile(path);
  } catch (const FileError& error) {
    throw UsageError("cannot read the events file " + path + ": " + error.Reason());
  }
  render::EventsParse parse =
      render::ParseEvents(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parse.errors.empty()) throw CommandError(ExitStatus::BadUsage, "", std::move(parse.errors));
  return std::move(parse.commands);
}

struct Run {
  const render::RenderOptions& options;
  render::RenderHost& host;
  Engine& engine;
  std::vector<uint8_t>& frame;
  int16_t x = 0, y = 0;
  uint8_t buttons = 0;
  uint32_t tick = 0;

  // With skipRestingTurns: the pointer of the last turn stepped, what the
  // engine said about the turns after it, and the turns left out since.
  int16_t steppedX = 0, steppedY = 0;
  RestSpan rest{};
  uint32_t restingTurns = 0;
  uint32_t lastRestingTick = 0;
  uint64_t turnsRun = 0;
  uint64_t turnsStepped = 0;

  bool CanLeaveOut() const {
    return buttons == 0 && x == steppedX && y == steppedY && tick != 0 && restingTurns < rest.Turns &&
           tick - engine.LastTick <= rest.Ms;
  }

  void AccountRestingTurns() {
    if (restingTurns == 0) return;
    SkipRestingTurns(engine, restingTurns, lastRestingTick);
    restingTurns = 0;
    rest = RestAhead(engine, steppedX, steppedY);
  }

  void Turn() {
    ++turnsRun;
    if (options.skipRestingTurns && CanLeaveOut()) {
      ++restingTurns;
      lastRestingTick = tick;
      return;
    }
    AccountRestingTurns();
    StepFrame(engine, x, y, buttons, tick);
    ++turnsStepped;
    steppedX = x;
    steppedY = y;
    rest = RestAhead(engine, x, y);
  }

  void Perform(const render::EventCommand& command) {
    switch (command.kind) {
      case render::EventKind::Pointer:
        x = command.x;
        y = command.y;
        break;
      case render::EventKind::Press:
        buttons = command.buttons;
        break;
      case render::EventKind::Turns:
        for (uint32_t turn = 0; turn < command.count; ++turn) {
          Turn();
          tick += options.frameMs;
        }
        break;
      case render::EventKind::Wait:
        tick += command.count;
        break;
      case render::EventKind::Snap:
        render::WriteFrame(OutputPath(options.outDir, command.file), frame.data());
        break;
      case render::EventKind::Dump:
        // The frame of a left-out turn is the one last drawn; the state is not
        // whole until the left-out turns are accounted for.
        AccountRestingTurns();
        WriteText(OutputPath(options.outDir, command.file), render::StateDumpJson(engine, host));
        break;
    }
  }
};

// The point's timers go on from the first turn's tick as if the turn before
// it had come one frame earlier, the step an uninterrupted run would have
// taken; a `wait` in the events adds to it as it would have.
void ResumeFrom(const render::RenderOptions& options, Engine& engine) {
  ResumePoint point;
  std::string problem;
  if (!files::ReadResumePointFile(options.resumeFile, point, problem)) {
    if (problem.empty()) problem = "cannot read " + options.resumeFile + ": no such file";
    throw CommandError(ExitStatus::Failed, problem);
  }
  const std::string changed = CheckResumePoint(engine.host, point);
  if (!changed.empty()) throw CommandError(ExitStatus::Failed, files::ResumePointProblem(options.resumeFile, changed));
  RestoreResumePoint(engine, point, options.startTick - options.frameMs);
}

}  // namespace

void RunRenderCommand(std::span<char*> args) {
  const render::RenderOptions options = render::ParseRenderOptions(args);
  if (options.help) {
    std::fputs(render::RenderUsage, stdout);
    return;
  }

  const std::vector<render::EventCommand> commands =
      options.eventsFile.empty() ? render::DefaultEvents() : ReadEventsFile(options.eventsFile);
  std::vector<uint8_t> paper;
  if (!options.paperFile.empty()) {
    try {
      paper = render::ReadPaper(options.paperFile);
    } catch (const FileError& error) {
      throw UsageError("cannot use the paper " + options.paperFile + ": " + error.Reason());
    }
  }
  if (!options.saveDir.empty() && !files::IsDirectory(options.saveDir)) {
    throw UsageError("--save-dir " + options.saveDir + " is not a directory");
  }
  {
    std::error_code error;
    std::filesystem::create_directories(files::Utf8Path(options.outDir), error);
    if (error || !files::IsDirectory(options.outDir)) {
      throw CommandError(ExitStatus::Failed,
                         "cannot create the output directory " + options.outDir +
                             (error ? ": " + error.message() : ": a file of that name is in the way"));
    }
  }

  // Without --save-dir every run starts from no save file and leaves none:
  // one shared file would make each run depend on the ones before it.
  std::optional<files::PrivateTempFolder> freshSaveDir;
  if (options.saveDir.empty()) {
    try {
      freshSaveDir.emplace("washi-render");
    } catch (const FileError& error) {
      throw CommandError(ExitStatus::Failed, error.what());
    }
  }
  const std::string tempDir = freshSaveDir ? freshSaveDir->Path() : options.saveDir;
  render::RenderHost host(options.gameDir, tempDir, stderr);
  auto engine = std::make_unique<Engine>(host);
  if (!paper.empty()) LoadPaperTexture(engine->Render, paper.data());
  std::vector<uint8_t> frame(static_cast<size_t>(PageWidth) * PageHeight * 3, 0);

  Run run{options, host, *engine, frame};
  run.tick = options.startTick;
  try {
    InitEngine(*engine, frame.data(), +1);
    if (!options.resumeFile.empty()) {
      ResumeFrom(options, *engine);
      // The pointer stays where the stopped run's last turn had it.
      run.x = run.steppedX = engine->PointerX;
      run.y = run.steppedY = engine->PointerY;
    }
    for (const render::EventCommand& command : commands) run.Perform(command);
    if (!options.writeResumeFile.empty()) {
      run.AccountRestingTurns();
      files::WriteResumePointFile(options.writeResumeFile, TakeResumePoint(*engine));
    }
    if (options.skipRestingTurns) {
      std::printf("stepped %llu of %llu turns\n", static_cast<unsigned long long>(run.turnsStepped),
                  static_cast<unsigned long long>(run.turnsRun));
    }
  } catch (const EngineError& error) {
    throw CommandError(ExitStatus::Failed, error.what());
  } catch (const FileError& error) {
    throw CommandError(ExitStatus::Failed, error.what());
  }
}

}  // namespace washi
