// Events files of `washi render`: the input is the file's text. Whatever it
// holds, the parser answers with commands the runner can carry out or with
// errors in the runner's "events:LINE: WHAT" form, each on a line the text has.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "tools/render/events_file.h"

namespace {

using washi::render::EventCommand;
using washi::render::EventKind;

bool IsErrorOnALine(const std::string& error, int lines) {
  const std::string_view prefix = "events:";
  if (error.compare(0, prefix.size(), prefix) != 0) return false;
  size_t at = prefix.size();
  int line = 0;
  while (at < error.size() && error[at] >= '0' && error[at] <= '9' && line <= lines) {
    line = line * 10 + (error[at++] - '0');
  }
  return line >= 1 && line <= lines && error.compare(at, 2, ": ") == 0 && error.size() > at + 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  const washi::render::EventsParse parse = washi::render::ParseEvents(text);

  for (const std::string& error : parse.errors) WASHI_FUZZ_CHECK(IsErrorOnALine(error, lines));
  int previousLine = 0;
  for (const EventCommand& command : parse.commands) {
    WASHI_FUZZ_CHECK(command.line > previousLine && command.line <= lines);
    previousLine = command.line;
    switch (command.kind) {
      case EventKind::Press:
        WASHI_FUZZ_CHECK(command.buttons >= 1 && command.buttons <= 3);
        break;
      case EventKind::Snap:
        WASHI_FUZZ_CHECK(washi::render::IsSnapName(command.file));
        break;
      case EventKind::Dump:
        WASHI_FUZZ_CHECK(!command.file.empty());
        break;
      default:
        break;
    }
  }
  return 0;
}
