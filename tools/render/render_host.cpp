/*
 * Records each message and diagnostic for the state dump, and prints it at once on the error
 * stream passed to the constructor.
 */
#include "tools/render/render_host.h"

namespace washi::render {

void RenderHost::ShowMessage(const std::string& text) {
  messages.push_back(text);
  std::fprintf(errors_, "washi render: %s\n", text.c_str());
}

void RenderHost::ReportDiagnostic(const std::string& text) {
  diagnostics.push_back(text);
  std::fprintf(errors_, "washi render: %s\n", text.c_str());
}

}  // namespace washi::render
