// The environment switches that change how the engine runs (never what it
// computes), read once per process:
//   ORVANE_FORCE_SCALAR=1  run the plain reference paths instead of the vector ones;
//   ORVANE_NO_AVX512=1     do not use the AVX-512 variants;
//   ORVANE_THREADS=N       use at most N worker threads (1 .. 64).
#pragma once

#include <functional>

namespace orvane::runtime {

struct Switches {
  bool force_scalar = false;
  bool no_avx512 = false;
  int threads = 0;  // 0: not set
};

// The switches of this process, read from the environment at the first call.
const Switches& EnvironmentSwitches();

// The switches as `lookup` (a getenv) gives them. A flag is on when its value
// is set and neither empty nor "0"; a thread count outside 1 .. 64 or not a
// number counts as not set, and 64 caps larger values.
Switches ParseSwitches(const std::function<const char*(const char*)>& lookup);

}  // namespace orvane::runtime
