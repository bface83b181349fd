// Warp sharpening, scalar reference stages: brightness, edge map, smoothing of
// the edge map, and the displaced, held bicubic resampling. These loops are the
// oracle for the AVX2 stages and read as the rules in filter_library_internal.h.
#include <cmath>

#include "filter_library_internal.h"

namespace orvane::filters::detail {

namespace {

// Keys' cubic convolution kernel with parameter a, at distance d >= 0.
double Cubic(double d, double a) {
  if (d <= 1) return ((a + 2) * d - (a + 3)) * d * d + 1;
  if (d < 2) return ((a * d - 5 * a) * d + 8 * a) * d - 4 * a;
  return 0;
}

CubicTable MakeCubicTable(double a) {
  CubicTable table{};
  constexpr double kOne = 1 << kWeightBits;
  for (int f = 0; f < kSubpixel; ++f) {
    const double t = double(f) / kSubpixel;
    auto& w = table[f];
    w[0] = std::int32_t(std::lround(Cubic(1 + t, a) * kOne));
    w[2] = std::int32_t(std::lround(Cubic(1 - t, a) * kOne));
    w[3] = std::int32_t(std::lround(Cubic(2 - t, a) * kOne));
    // The tap nearest the sample takes the rounding remainder, so that the
    // weights sum to exactly one.
    w[1] = (1 << kWeightBits) - w[0] - w[2] - w[3];
  }
  return table;
}

}  // namespace

WarpParams MakeWarpParams(int width, int height, std::int32_t depth, std::int32_t blur,
                          std::int32_t bump, float cubic) {
  WarpParams p;
  p.width = width;
  p.height = height;
  p.depth = std::clamp<std::int32_t>(depth, 0, kMaxDepth);
  p.floor = std::clamp<std::int32_t>(bump, 0, kMaxBump) >> kNoiseFloorShift;
  p.passes = std::clamp<std::int32_t>(blur, 0, kMaxBlurPasses);
  const double a = std::isfinite(cubic) ? std::clamp(double(cubic), -1.0, 0.0) : -0.6;
  p.weights = MakeCubicTable(a);
  return p;
}

void LumaStage(const std::uint8_t* src, const PlaneRows<std::uint8_t>& luma, int w, int y0,
               int y1) {
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* s = src + std::size_t(y) * w * 3;
    std::uint8_t* out = luma(y);
    for (int x = 0; x < w; ++x) out[x] = LumaOf(s + std::size_t(x) * 3);
  }
}

void EdgeStage(const LumaRows& luma, const PlaneRows<std::uint16_t>& edge, int w, int h, int floor,
               int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    std::uint16_t* out = edge(y);
    for (int x = 0; x < w; ++x) out[x] = EdgeAt(luma, w, h, floor, x, y);
  }
}

void SmoothStage(const EdgeRows& in, const PlaneRows<std::uint16_t>& out, int w, int h, int y0,
                 int y1) {
  for (int y = y0; y < y1; ++y) {
    std::uint16_t* o = out(y);
    for (int x = 0; x < w; ++x) o[x] = SmoothAt(in, w, h, x, y);
  }
}

void WarpStage(const std::uint8_t* src, const EdgeRows& edge, std::uint8_t* dst,
               const WarpParams& p, int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* o = dst + std::size_t(y) * p.width * 3;
    for (int x = 0; x < p.width; ++x) WarpPixelAt(src, edge, p, x, y, o + std::size_t(x) * 3);
  }
}

}  // namespace orvane::filters::detail
