/*
 * Asks the processor and the environment on every call and keeps no result of its own.
 */
#include "dispatch.h"

#include <cstdlib>

namespace orvane::core::detail {

namespace {

bool EnvFlag(const char* name) {
  // Only the first character counts, so "0" and "01" both read as off.
  const char* env = std::getenv(name);
  return env != nullptr && env[0] != '\0' && env[0] != '0';
}

}  // namespace

bool CpuHasAvx2Fma() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool UseAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
         !EnvFlag("ORVANE_NO_AVX512");
}

bool ForceScalar() { return EnvFlag("ORVANE_FORCE_SCALAR"); }

}  // namespace orvane::core::detail
