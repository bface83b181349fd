// Test helpers for routines with vector paths: every vector path a routine
// has runs as its own test case, and a case whose path this processor lacks
// is skipped rather than passed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/kernel_path.h"

namespace orvane::testing {

inline runtime::Execution On(runtime::KernelPath path, int workers = 0) { return {path, workers}; }

inline const runtime::Execution kScalar{runtime::KernelPath::Scalar};

inline std::string PathCaseName(const ::testing::TestParamInfo<runtime::KernelPath>& info) {
  return runtime::PathName(info.param);
}

}  // namespace orvane::testing

// Skips the current test when the processor cannot run `path`.
#define SKIP_UNLESS_PROCESSOR_HAS(path)                                                 \
  do {                                                                                  \
    if (!::orvane::runtime::PathSupported(path))                                        \
      GTEST_SKIP() << ::orvane::runtime::PathName(path) << " is not on this processor"; \
  } while (0)
