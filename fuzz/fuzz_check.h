#pragma once

// A broken promise found while fuzzing must end the run loudly, in every
// build: the fuzzer keeps the input that did it, and the regression suite
// runs it again under the sanitizers. assert() would vanish from release
// builds.

#include <cstdio>
#include <cstdlib>

#define WASHI_FUZZ_CHECK(condition)                                                           \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)
