// ResampleBitmap: separable two-pass scaling of a 24-bit bitmap to the size
// the caller has given the target, with one of the FilterTable kernels.
//
// The result is defined bit for bit by a plain scalar path (single-precision
// accumulators, extended-precision intermediate arithmetic); the fast path
// (AVX2/FMA, both cores) produces the same bytes and is used whenever the
// processor has it, unless ORVANE_FORCE_SCALAR=1 is set.
#pragma once

#include "bitmap.h"
#include "kernels.h"

namespace orvane::core {

// Scales src into dst. dst's Width and Height are the target size and are not
// changed; every pixel of dst is overwritten. src and dst are set to Bits24.
// Throws ZeroDivideError for a 1-pixel target from a wider/taller source
// (for the height only after the horizontal pass; dst is then untouched) and
// Error("Source bitmap too small") for an empty source, before anything else.
void ResampleBitmap(Bitmap& src, Bitmap& dst, KernelFunc kernel, float support);

enum class ResamplePath { Auto, Scalar, Fast };

// As ResampleBitmap, with the path chosen by the caller (tests, benchmarks).
// Fast falls back to Scalar where the processor lacks AVX2 and FMA.
void ResampleBitmapWith(ResamplePath path, Bitmap& src, Bitmap& dst, KernelFunc kernel,
                        float support);

// True when the fast path can run on this processor.
bool FastResampleAvailable();

}  // namespace orvane::core
