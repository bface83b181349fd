// Shared between the scalar and the vector blur.
#pragma once

#include "gblur.h"

namespace orvane::core::detail {

// True when every partial sum of this kernel's dot products is exact in a
// double, so that any order of summation gives the reference result.
bool KernelSumsExact(const GaussKernel& kernel);
// The whole two-pass blur on the vector path.
void GBlurFast(Bitmap& bitmap, const GaussKernel& kernel);

}  // namespace orvane::core::detail
