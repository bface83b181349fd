// Choosing between a routine's plain path and its vector variants: what the
// processor offers, and the environment switches that turn variants off for
// debugging and comparison (ORVANE_FORCE_SCALAR=1, ORVANE_NO_AVX512=1).
#pragma once

namespace orvane::core::detail {

// True when the processor has AVX2 and FMA.
bool CpuHasAvx2Fma();
// True when the processor has AVX-512 F and VL and ORVANE_NO_AVX512 is not set.
bool UseAvx512();
// True when ORVANE_FORCE_SCALAR is set to anything but empty or "0".
bool ForceScalar();

}  // namespace orvane::core::detail
