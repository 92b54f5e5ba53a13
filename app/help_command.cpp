/*
 * Answers `washi help`. Without a topic it prints the command list. With "scene-format" it copies
 * the installed guide file to standard output. With a command's name it runs that command with a
 * lone "--help", so the command prints its own usage. Topics are matched against the same table
 * RunWashi dispatches from, so a command can be asked about only in builds that list it. An
 * unknown topic ends in a usage error that suggests the nearest topic.
 */
#include "app/help_command.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/scene_format_guide.h"
#include "app/subcommands.h"
#include "cli/closest_name.h"
#include "cli/command_error.h"
#include "cli/command_line.h"
#include "files/file_access.h"
#include "files/file_error.h"

namespace washi::app {

namespace {

constexpr std::string_view kGuideTopic = "scene-format";

constexpr const char* kUsage =
    "usage: washi help [TOPIC]\n"
    "  Without a topic, the commands. With a command's name, its options.\n"
    "  washi help scene-format   the scene format guide: how to write a scene's\n"
    "                            sources, every command and every check\n";

void PrintGuide() {
  const std::optional<std::string> guide = SceneFormatGuide();
  if (!guide) {
    throw cli::CommandError(cli::ExitStatus::Failed,
                            "the scene format guide (scene-format.md) is not in this washi's documentation "
                            "folder; install washi whole");
  }
  try {
    const std::vector<uint8_t> text = files::ReadWholeFile(*guide);
    // The bytes go out unchanged, as stored in the file.
    std::fwrite(text.data(), 1, text.size(), stdout);
  } catch (const FileError& error) {
    throw cli::CommandError(cli::ExitStatus::Failed, error.what());
  }
}

}  // namespace

void RunHelpCommand(std::span<char*> args) {
  const cli::CommandLine line = cli::ParseCommandLine(args, {"TOPIC", false, {}});
  if (line.help) {
    std::fputs(kUsage, stdout);
    return;
  }
  if (!line.operand) {
    PrintHelp(stdout);
    return;
  }
  const std::string& topic = *line.operand;
  if (topic == kGuideTopic) {
    PrintGuide();
    return;
  }
  // scene-format leads the list so that ClosestName can suggest it as well as the command names.
  std::vector<std::string_view> topics{kGuideTopic};
  for (const Subcommand& subcommand : Subcommands()) {
    if (topic == subcommand.command.name) {
      std::string help = "--help";
      char* words[] = {help.data()};
      // The command sees what `washi CMD --help` would give it; play, preview and help all answer
      // this by printing their usage and returning.
      subcommand.command.run(std::span<char*>(words));
      return;
    }
    topics.push_back(subcommand.command.name);
  }
  const std::string_view closest = cli::ClosestName(topic, topics);
  throw cli::UsageError("no help on '" + topic + "'" +
                        (closest.empty() ? "" : "; did you mean 'washi help " + std::string(closest) + "'?") +
                        " (topics: scene-format and each command's name)");
}

}  // namespace washi::app
