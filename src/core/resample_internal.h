// Shared between the scalar and the fast resampling passes: the contribution
// lists, flattened per axis so the inner loops have no edge checks.
#pragma once

#include <cstdint>
#include <vector>

#include "bitmap.h"
#include "kernels.h"

namespace orvane::core::detail {

struct Contribution {
  std::int32_t SourceIndex;
  float Weight;
};

// All lists of one pass, back to back: list i is
// Items[Start[i] .. Start[i] + Count[i]).
struct ContributionTable {
  std::vector<std::int32_t> Start;
  std::vector<std::int32_t> Count;
  std::vector<Contribution> Items;
  // FmaExact[i] is 1 when every partial sum of list i is exactly
  // representable in a 64-bit significand, so that rounding the extended sum
  // to a single equals one fused multiply-add in single precision. Lists
  // without this proof are computed by the fast path the scalar way.
  std::vector<std::uint8_t> FmaExact;
  int MaxCount = 0;

  int Size() const { return int(Count.size()); }
};

// True when every partial sum of the list is exact in extended precision
// (see ContributionTable::FmaExact).
bool ProveFmaExact(const Contribution* items, int count);

// The scale of one axis: single((dst - 1) / (src - 1)), or single(dst / src)
// for a 1-pixel source.
float AxisScale(int dst_size, int src_size);

// Builds the dst_size lists of one axis. Throws ZeroDivideError when the
// scale is 0.
ContributionTable BuildContributions(int dst_size, int src_size, float scale, KernelFunc kernel,
                                     float support);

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

// Fast passes (AVX2 + FMA, threaded). Only call when FastPassesAvailable().
bool FastPassesAvailable();
void HorizontalPassFast(const Bitmap& src, Bitmap& work, const ContributionTable& cols);
void VerticalPassFast(const Bitmap& work, Bitmap& dst, const ContributionTable& rows);

}  // namespace orvane::core::detail
