// Separable Gaussian blur of a 24-bit bitmap in place, and the frosted-glass
// margins that the resize job paints beside a boxed picture with it.
//
// The scalar path follows the blur's arithmetic literally (single weights,
// products summed in extended precision and stored as doubles, truncation to
// bytes). The vector paths (AVX2 or AVX-512, all cores) give the same bytes: for the
// kernels it accepts every partial sum is exact in double, so the order and
// pairing of the additions cannot change a result (see gaussian_blur_simd.cpp).
#pragma once

#include <cstdint>

#include "bitmap.h"
#include "runtime/kernel_path.h"

namespace orvane::core {

struct GaussKernel {
  std::uint8_t HalfWidth = 0;
  float Weights[201] = {};  // index j + 100 for j = -100 .. 100

  float Weight(int j) const { return Weights[j + 100]; }
  float& Weight(int j) { return Weights[j + 100]; }
};

// Builds the normalised kernel and trims its tails pairwise until the dropped
// mass reaches half a data step (data_granularity / (2 max_data)).
// Throws ZeroDivideError for radius 0.
void BuildGaussKernel(GaussKernel& kernel, double radius, double max_data, double data_granularity);

int ClampIndex(int lower, int upper, int value);
// Truncates toward zero inside [lower, upper); upper at or above it.
int ClampChannel(int lower, int upper, double value);

// Blurs line[0 .. last] (pixels of three bytes) in place; `out` is scratch of
// at least last + 1 pixels.
void BlurLine(std::uint8_t* line, int last, const GaussKernel& kernel, std::uint8_t* out);

// Blurs the bitmap in place: rows, then columns. Throws PixelFormatError
// ("GBlur only works for 24-bit bitmaps") before changing anything when the
// bitmap is not Bits24.
void GBlur(Bitmap& bitmap, double radius);
// As GBlur, on the path and worker count the caller chooses; see
// runtime::ResolvePath. Kernels whose partial sums are not exact in a double
// always take the scalar path.
void GBlurWith(const runtime::Execution& exec, Bitmap& bitmap, double radius);
// The widest vector path the blur has.
constexpr runtime::KernelPath kWidestBlurPath = runtime::KernelPath::Avx512;

// Paints the margins around a picture drawn at (x, y) on `canvas` with
// blurred copies (radius 15) of the picture's outermost x + 1 columns (left,
// right) and y + 1 rows (top, bottom). Where a strip reaches beyond the
// picture it repeats the picture's nearest pixel.
void FillFrostedMargins(Bitmap& canvas, const Bitmap& scaled, int x, int y);

}  // namespace orvane::core
