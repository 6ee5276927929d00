#pragma once
// Tests that need root, a mount or an installed server skip where they cannot run, but CI (which
// sets CI and runs as root with every package installed) must never pass by skipping them.
#include <cstdlib>

#include <gtest/gtest.h>

#define SKIP_OR_FAIL(problem)                   \
  do {                                          \
    if (std::getenv("CI")) FAIL() << (problem); \
    GTEST_SKIP() << (problem);                  \
  } while (0)
