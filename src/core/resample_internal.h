// Shared between the scalar and the fast resampling passes: the contribution
// lists, flattened per axis so the inner loops have no edge checks.
#pragma once

#include <cstdint>
#include <vector>

#include "bitmap.h"
#include "kernels.h"

namespace orvane::core::detail {

struct Contribution {
  std::int32_t source_index;
  float weight;
};

// All lists of one pass, back to back: list i is
// items[start[i] .. start[i] + count[i]).
struct ContributionTable {
  std::vector<std::int32_t> start;
  std::vector<std::int32_t> count;
  std::vector<Contribution> items;
  // fma_exact[i] is 1 when every partial sum of list i is exactly
  // representable in a 64-bit significand, so that rounding the extended sum
  // to a single equals one fused multiply-add in single precision. Lists
  // without this proof are computed by the fast path the scalar way.
  std::vector<std::uint8_t> fma_exact;
  int max_count = 0;

  int Size() const { return int(count.size()); }
};

// True when every partial sum of the list is exact in extended precision
// (see ContributionTable::fma_exact).
bool ProveFmaExact(const Contribution* items, int count);

// The scale of one axis: single((dst - 1) / (src - 1)), or single(dst / src)
// for a 1-pixel source.
float AxisScale(int dst_size, int src_size);

// Builds the dst_size lists of one axis. Throws ZeroDivideError when the
// scale is 0.
ContributionTable BuildContributions(int dst_size, int src_size, float scale, KernelFunc kernel,
                                     float support);
// Lists first .. first + count - 1 of the same axis, numbered from 0: the part of the table a
// window of the scaled picture reads.
ContributionTable BuildContributionRange(int first, int count, int src_size, float scale,
                                         KernelFunc kernel, float support);

// Byte of an accumulator: clamp to 0 .. 255, otherwise round, ties to even.
std::uint8_t AccumulatorToByte(float acc);

// One accumulator step of the rule: single(acc + byte * weight), the sum
// formed in extended precision.
inline float Accumulate(float acc, std::uint8_t byte, float weight) {
  return static_cast<float>(static_cast<long double>(acc) +
                            static_cast<long double>(byte) * static_cast<long double>(weight));
}

// Reference passes.
void HorizontalPassScalar(const Bitmap& src, Bitmap& work, const ContributionTable& cols);
void VerticalPassScalar(const Bitmap& work, Bitmap& dst, const ContributionTable& rows);

// AVX2 + FMA passes on up to `workers` threads (0: as many as suit). Only
// call where the processor has AVX2 and FMA.
void HorizontalPassAvx2(const Bitmap& src, Bitmap& work, const ContributionTable& cols,
                        int workers);
void VerticalPassAvx2(const Bitmap& work, Bitmap& dst, const ContributionTable& rows, int workers);

}  // namespace orvane::core::detail
