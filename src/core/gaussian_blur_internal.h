// Shared between the scalar and the vector blur.
#pragma once

#include "gaussian_blur.h"

namespace orvane::core::detail {

// True when every partial sum of this kernel's dot products is exact in a
// double, so that any order of summation gives the reference result.
bool KernelSumsExact(const GaussKernel& kernel);
// The whole two-pass blur on a vector path (Avx2 or Avx512, which the
// processor must have), on up to `workers` threads (0: as many as suit).
void GBlurVector(Bitmap& bitmap, const GaussKernel& kernel, runtime::KernelPath path, int workers);

}  // namespace orvane::core::detail
