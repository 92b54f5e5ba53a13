// The Windows build's entry point.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/subcommands.h"
#include "files/wide_text_win32.h"

// The arguments come as UTF-16 and go on as UTF-8, which every file name in
// washi is; the console is told to show UTF-8 too. Output is written as it
// is on Linux, lines ending in "\n" alone, so that what scripts read from
// either is the same.
int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(washi::files::Narrow(argv[i]));
  // Opened from Explorer, as a reader of an exported game opens it, washi.exe
  // gets no argument: it plays, the game beside it first.
  if (arguments.size() == 1) arguments.push_back("play");
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return washi::app::RunWashi(static_cast<int>(arguments.size()), pointers.data());
}
