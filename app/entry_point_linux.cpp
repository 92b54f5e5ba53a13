// The Linux build's entry point: the arguments are UTF-8 already.

#include "app/subcommands.h"

int main(int argc, char** argv) {
  return washi::app::RunWashi(argc, argv);
}
