#include "shell/player_host.h"

#include <cstdio>

namespace washi {

void PlayerHost::ShowMessage(const std::string& text) {
  // Also on standard error, so that a scene author running from a terminal
  // keeps a record of it.
  std::fprintf(stderr, "washi: %s\n", text.c_str());
  application_.ShowMessage(text);
}

void PlayerHost::ReportDiagnostic(const std::string& text) {
  std::fprintf(stderr, "washi: %s\n", text.c_str());
}

}  // namespace washi
