#pragma once

// The files suite's fixture: a fresh directory for each test.

#include "tests/support/temp_directory.h"
