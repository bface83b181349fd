// Running the tests a command line selects. A filter that selects nothing (a renamed suite
// under a ctest entry that names it) must not pass as an empty run.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

namespace orvane::testing {

inline int RunSelectedTests() {
  const int result = RUN_ALL_TESTS();
  if (result == 0 && !GTEST_FLAG_GET(list_tests) &&
      ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "no test matches the filter \"%s\"\n", GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  return result;
}

}  // namespace orvane::testing
