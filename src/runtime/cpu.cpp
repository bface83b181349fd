/*
 * Queries the processor on the first call, inside the thread-safe initialisation of a local
 * static, and returns that same result afterwards.
 */
#include "cpu.h"

namespace orvane::runtime {

const CpuFeatures& Cpu() {
  static const CpuFeatures features = [] {
    __builtin_cpu_init();
    CpuFeatures f;
    f.avx2_fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    f.avx512 =
        f.avx2_fma && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    return f;
  }();
  return features;
}

}  // namespace orvane::runtime
