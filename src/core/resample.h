// ResampleBitmap: separable two-pass scaling of a 24-bit bitmap to the size
// the caller has given the target, with one of the FilterTable kernels.
//
// The result is defined bit for bit by a plain scalar path (single-precision
// accumulators, extended-precision intermediate arithmetic); the fast path
// (AVX2/FMA, all cores) produces the same bytes and is used whenever the
// processor has it, unless ORVANE_FORCE_SCALAR=1 is set.
#pragma once

#include "bitmap.h"
#include "kernels.h"
#include "runtime/kernel_path.h"

namespace orvane::core {

// Scales src into dst. dst's Width and Height are the target size and are not
// changed; every pixel of dst is overwritten. dst is set to Bits24.
// Throws ZeroDivideError for a 1-pixel target from a wider/taller source
// (for the height only after the horizontal pass; dst is then untouched) and
// Error("Source bitmap too small") for an empty source, before anything else.
void ResampleBitmap(const Bitmap& src, Bitmap& dst, KernelFunc kernel, float support);

// The dst.Width() x dst.Height() window at (left, top) of what ResampleBitmap would make of src
// at full_width x full_height, byte for byte, at the cost of the window alone. The window must
// lie inside the full picture. Throws as ResampleBitmap does.
void ResampleWindow(const Bitmap& src, Bitmap& dst, int full_width, int full_height, int left,
                    int top, KernelFunc kernel, float support);

// The widest vector path the resampler has.
constexpr runtime::KernelPath kWidestResamplePath = runtime::KernelPath::Avx2;

// As ResampleBitmap, on the path and worker count the caller chooses (tests,
// benchmarks); see runtime::ResolvePath.
void ResampleBitmapWith(const runtime::Execution& exec, const Bitmap& src, Bitmap& dst,
                        KernelFunc kernel, float support);
void ResampleWindowWith(const runtime::Execution& exec, const Bitmap& src, Bitmap& dst,
                        int full_width, int full_height, int left, int top, KernelFunc kernel,
                        float support);

}  // namespace orvane::core
