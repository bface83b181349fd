// What the processor offers the vector paths, asked once.
#pragma once

namespace orvane::runtime {

struct CpuFeatures {
  bool avx2_fma = false;  // AVX2 and FMA3
  bool avx512 = false;    // AVX-512 F and VL (with AVX2 and FMA3)
};

const CpuFeatures& Cpu();

}  // namespace orvane::runtime
