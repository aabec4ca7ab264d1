/*
 * Checks that a ScopeExit guard runs its callable once when its block ends, whether by falling
 * through, by an exception or by a return, and not at all after Release().
 */
#include "platform/rtl/system/ScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qor {
namespace {

TEST(ScopeExit, RunsOnceOnEveryPathOut) {
  int runs = 0;
  {
    ScopeExit guard([&] { ++runs; });
  }
  EXPECT_EQ(runs, 1);

  try {
    ScopeExit guard([&] { ++runs; });
    throw std::runtime_error("leave by exception");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(runs, 2);

  // One call for each return path takes the count from 2 to 4.
  auto early = [&](bool leave) {
    ScopeExit guard([&] { ++runs; });
    if (leave) return 1;
    return 2;
  };
  EXPECT_EQ(early(true), 1);
  EXPECT_EQ(early(false), 2);
  EXPECT_EQ(runs, 4);
}

TEST(ScopeExit, ReleasedGuardDoesNothing) {
  int runs = 0;
  {
    ScopeExit guard([&] { ++runs; });
    guard.Release();
  }
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace qor
