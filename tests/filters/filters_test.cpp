// The filter library through its C interface and its explicit-path entries:
// argument checks, complete output, the AVX2 stages against the scalar ones,
// and what the two filters do to edges, lines, noise, flat areas and shading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "filters/filter_library.h"
#include "filters/filter_library_internal.h"
#include "kernel_paths.h"

namespace {

using orvane::runtime::KernelPath;
using orvane::testing::kScalar;
using orvane::testing::On;

// A packed picture: rows top to bottom, three bytes a pixel.
struct Picture {
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> bytes;

  Picture(int width, int height, std::uint8_t fill = 0)
      : w(width), h(height), bytes(std::size_t(width) * height * 3, fill) {}
  std::uint8_t& At(int x, int y, int c) { return bytes[(std::size_t(y) * w + x) * 3 + c]; }
  std::uint8_t At(int x, int y, int c) const { return bytes[(std::size_t(y) * w + x) * 3 + c]; }
  void SetGrey(int x, int y, double v) {
    const auto b = std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
    for (int c = 0; c < 3; ++c) At(x, y, c) = b;
  }
};

Picture Noise(int w, int h, std::uint32_t seed) {
  Picture p(w, h);
  std::mt19937 rng(seed);
  for (auto& b : p.bytes) b = std::uint8_t(rng());
  return p;
}

// A photograph-like picture: shapes with soft edges, shading and noise, so
// that every branch of the filters (edge or not, clamped or not) is taken.
// Without noise, the flat stretches leave whole runs of pixels untouched.
Picture Scene(int w, int h, std::uint32_t seed, int noise = 4) {
  Picture p(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool disc = (x - w / 3) * (x - w / 3) + (y - h / 2) * (y - h / 2) < (w * h) / 9;
      const bool bar = (x / 5) % 3 == 0;
      for (int c = 0; c < 3; ++c) {
        int v = 40 + (x * 60) / std::max(w, 1) + c * 20 + (disc ? 120 : 0) + (bar ? 30 : 0);
        v += int(rng() % (2 * noise + 1)) - noise;
        p.At(x, y, c) = std::uint8_t(std::clamp(v, 0, 255));
      }
    }
  return p;
}

// A vertical step from `lo` to `hi` at x = w / 2, blurred with a Gaussian of
// `sigma` pixels (0 = hard).
Picture Step(int w, int h, double lo, double hi, double sigma) {
  Picture p(w, h);
  for (int x = 0; x < w; ++x) {
    const double d = x - (w / 2 - 0.5);
    const double t = sigma > 0 ? 0.5 * (1 + std::erf(d / (sigma * std::sqrt(2.0)))) : d > 0;
    for (int y = 0; y < h; ++y) p.SetGrey(x, y, lo + (hi - lo) * t);
  }
  return p;
}

// Smooth radial shading over `range` levels, a different level per channel:
// no edges. At 180 levels its steepest corner rises 6 levels a pixel
// across and 5 down.
Picture Shaded(int range = 180) {
  Picture shaded(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c)
        shaded.At(x, y, c) =
            std::uint8_t(30 + c * 10 + (x * x + y * y) * range / (63 * 63 + 47 * 47));
  return shaded;
}

// Grey 128 with uniform noise of +-6 levels.
Picture FaintNoise(int w, int h) {
  Picture p(w, h);
  std::mt19937 rng(15);
  for (auto& b : p.bytes) b = std::uint8_t(122 + rng() % 13);
  return p;
}

// Mean absolute 4-neighbour Laplacian over the inner pixels: the acutance,
// a standard measure of how sharp a picture looks.
double Acutance(const Picture& p) {
  double sum = 0;
  for (int y = 1; y + 1 < p.h; ++y)
    for (int x = 1; x + 1 < p.w; ++x)
      for (int c = 0; c < 3; ++c)
        sum += std::abs(4 * p.At(x, y, c) - p.At(x - 1, y, c) - p.At(x + 1, y, c) -
                        p.At(x, y - 1, c) - p.At(x, y + 1, c));
  return sum / (double(p.w - 2) * (p.h - 2) * 3);
}

double StandardDeviation(const Picture& p) {
  double sum = 0, sum2 = 0;
  for (const std::uint8_t b : p.bytes) {
    sum += b;
    sum2 += double(b) * b;
  }
  const double n = double(p.bytes.size());
  return std::sqrt(sum2 / n - (sum / n) * (sum / n));
}

// 10 % to 90 % rise distance of the green channel along row y, in pixels.
double RiseWidth(const Picture& p, int y, double lo, double hi) {
  auto crossing = [&](double level) {
    for (int x = 1; x < p.w; ++x) {
      const double a = p.At(x - 1, y, 1), b = p.At(x, y, 1);
      if (a < level && b >= level) return x - 1 + (level - a) / (b - a);
    }
    return -1.0;
  };
  return crossing(lo + 0.9 * (hi - lo)) - crossing(lo + 0.1 * (hi - lo));
}

Picture Warp(const Picture& src, int strength, const orvane::runtime::Execution& exec = {}) {
  Picture dst(src.w, src.h);
  EXPECT_EQ(orvane::filters::WarpSharpWith(exec, src.w, src.h, src.bytes.data(), dst.bytes.data(),
                                           strength, 3, strength, -0.6f),
            0);
  return dst;
}

Picture Sharpen(const Picture& src, int strength, bool highq = true, bool mask = false,
                const orvane::runtime::Execution& exec = {}) {
  Picture dst(src.w, src.h);
  EXPECT_EQ(orvane::filters::MSharpenWith(exec, src.w, src.h, src.bytes.data(), dst.bytes.data(),
                                          19, strength, highq, mask),
            0);
  return dst;
}

int MaxDifference(const Picture& a, const Picture& b) {
  int d = 0;
  for (std::size_t i = 0; i < a.bytes.size(); ++i)
    d = std::max(d, std::abs(int(a.bytes[i]) - int(b.bytes[i])));
  return d;
}

// ---- Arguments ---------------------------------------------------------------

struct BadCall {
  const char* name;
  int width;
  int height;
  bool null_src;
  bool null_dst;
};

class RefusedArguments : public ::testing::TestWithParam<BadCall> {};

TEST_P(RefusedArguments, ReturnMinusOneAndLeaveTheDestinationAlone) {
  const BadCall& c = GetParam();
  std::vector<std::uint8_t> src(64, 7), dst(64, 0xA5);
  const std::uint8_t* s = c.null_src ? nullptr : src.data();
  std::uint8_t* d = c.null_dst ? nullptr : dst.data();
  EXPECT_EQ(Effect_WarpSharp(c.width, c.height, s, d, 2 * c.width, 160, 3, 160, -0.6f), -1);
  EXPECT_EQ(Effect_MSharpen(c.width, c.height, s, d, 2 * c.width, 19, 90, 1, 0), -1);
  EXPECT_EQ(dst, std::vector<std::uint8_t>(64, 0xA5));
  EXPECT_EQ(src, std::vector<std::uint8_t>(64, 7));
}

INSTANTIATE_TEST_SUITE_P(Filters, RefusedArguments,
                         ::testing::Values(BadCall{"ZeroWidth", 0, 4, false, false},
                                           BadCall{"ZeroHeight", 4, 0, false, false},
                                           BadCall{"NegativeWidth", -3, 4, false, false},
                                           BadCall{"NegativeHeight", 4, -1, false, false},
                                           BadCall{"NullSource", 2, 2, true, false},
                                           BadCall{"NullDestination", 2, 2, false, true},
                                           // Refused before any size arithmetic or scratch memory.
                                           BadCall{"TooManyPixels", 65536, 65536, false, false},
                                           BadCall{"TooWide", (1 << 24) + 1, 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Filters, FifthArgumentHasNoEffect) {
  const Picture src = Scene(9, 5, 1);
  Picture a(9, 5), b(9, 5);
  Effect_WarpSharp(9, 5, src.bytes.data(), a.bytes.data(), 18, 448, 3, 448, -0.6f);
  Effect_WarpSharp(9, 5, src.bytes.data(), b.bytes.data(), 12345, 448, 3, 448, -0.6f);
  EXPECT_EQ(a.bytes, b.bytes);
  Effect_MSharpen(9, 5, src.bytes.data(), a.bytes.data(), 18, 19, 210, 1, 0);
  Effect_MSharpen(9, 5, src.bytes.data(), b.bytes.data(), -7, 19, 210, 1, 0);
  EXPECT_EQ(a.bytes, b.bytes);
}

// ---- Complete output ---------------------------------------------------------

struct Size {
  int w;
  int h;
};

class EveryByteWritten : public ::testing::TestWithParam<Size> {};

// The destination comes with undefined content: two different fillings must
// give the same result, or some byte was left as it was.
TEST_P(EveryByteWritten, WhateverTheDestinationHeld) {
  const auto [w, h] = GetParam();
  const Picture src = Scene(w, h, 3);
  for (KernelPath path : {KernelPath::Scalar, KernelPath::Avx2}) {
    Picture zeros(w, h, 0x00), ones(w, h, 0xFF);
    ASSERT_EQ(orvane::filters::WarpSharpWith(On(path), w, h, src.bytes.data(), zeros.bytes.data(),
                                             448, 3, 448, -0.6f),
              0);
    ASSERT_EQ(orvane::filters::WarpSharpWith(On(path), w, h, src.bytes.data(), ones.bytes.data(),
                                             448, 3, 448, -0.6f),
              0);
    EXPECT_EQ(zeros.bytes, ones.bytes) << "warp " << w << "x" << h;
    for (int mask : {0, 1}) {
      ASSERT_EQ(orvane::filters::MSharpenWith(On(path), w, h, src.bytes.data(), zeros.bytes.data(),
                                              19, 210, 1, mask),
                0);
      ASSERT_EQ(orvane::filters::MSharpenWith(On(path), w, h, src.bytes.data(), ones.bytes.data(),
                                              19, 210, 1, mask),
                0);
      EXPECT_EQ(zeros.bytes, ones.bytes) << "sharpen " << w << "x" << h << " mask " << mask;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Filters, EveryByteWritten,
                         ::testing::Values(Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{2, 2},
                                           Size{13, 5}, Size{40, 23}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// A 1 x 1 picture has no neighbours that differ: both filters copy it.
TEST(Filters, SinglePixelIsCopied) {
  const std::uint8_t src[3] = {10, 200, 77};
  std::uint8_t dst[3] = {0, 0, 0};
  EXPECT_EQ(Effect_WarpSharp(1, 1, src, dst, 2, 448, 3, 448, -0.6f), 0);
  EXPECT_EQ(std::vector<std::uint8_t>(dst, dst + 3), std::vector<std::uint8_t>(src, src + 3));
  std::fill(dst, dst + 3, 0);
  EXPECT_EQ(Effect_MSharpen(1, 1, src, dst, 2, 19, 210, 1, 0), 0);
  EXPECT_EQ(std::vector<std::uint8_t>(dst, dst + 3), std::vector<std::uint8_t>(src, src + 3));
}

// The same buffer as source and destination filters as if they were apart.
TEST(Filters, SourceAndDestinationMayBeTheSameBuffer) {
  const Picture src = Scene(37, 21, 4);
  Picture warp = src, sharp = src;
  EXPECT_EQ(Effect_WarpSharp(37, 21, warp.bytes.data(), warp.bytes.data(), 74, 448, 3, 448, -0.6f),
            0);
  EXPECT_EQ(warp.bytes, Warp(src, 448).bytes);
  EXPECT_EQ(Effect_MSharpen(37, 21, sharp.bytes.data(), sharp.bytes.data(), 74, 19, 210, 1, 0), 0);
  EXPECT_EQ(sharp.bytes, Sharpen(src, 210).bytes);
}

// ---- Vector paths against the scalar reference -------------------------------

class FiltersVectorPath : public ::testing::TestWithParam<KernelPath> {
 protected:
  void SetUp() override { SKIP_UNLESS_PROCESSOR_HAS(GetParam()); }
};

TEST_P(FiltersVectorPath, MatchesScalarOnRandomSizes) {
  std::mt19937 rng(2024);
  std::vector<Size> sizes = {{1, 1},  {1, 37}, {37, 1}, {2, 3},  {11, 3}, {12, 12},
                             {13, 9}, {17, 5}, {23, 4}, {31, 7}, {64, 5}, {97, 33}};
  for (int i = 0; i < 12; ++i) sizes.push_back({1 + int(rng() % 150), 1 + int(rng() % 40)});
  for (int i = 0; i < 4; ++i) sizes.push_back({150 + int(rng() % 300), 1 + int(rng() % 12)});
  int kind = 0;
  for (const auto [w, h] : sizes) {
    // Noise makes every pixel an edge, the scene mixes edges with texture,
    // and the quiet scene has flat runs that the filters leave alone.
    const int k = kind++ % 3;
    const Picture src = k == 0 ? Noise(w, h, rng()) : Scene(w, h, rng(), k == 1 ? 4 : 0);
    const int warp = 32 * (1 + int(rng() % 14));
    const int sharp = 30 * (1 + int(rng() % 7));
    const int workers = 1 + int(rng() % 3);
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " warp " + std::to_string(warp) +
                 " sharpen " + std::to_string(sharp) + " workers " + std::to_string(workers));
    EXPECT_EQ(Warp(src, warp, On(GetParam(), workers)).bytes, Warp(src, warp, kScalar).bytes);
    for (int highq : {0, 1})
      for (int mask : {0, 1})
        EXPECT_EQ(Sharpen(src, sharp, highq, mask, On(GetParam(), workers)).bytes,
                  Sharpen(src, sharp, highq, mask, kScalar).bytes)
            << "highq " << highq << " mask " << mask;
  }
}

// Extreme and out-of-range values are held to their ranges the same way on
// both paths.
TEST_P(FiltersVectorPath, MatchesScalarAtExtremeValues) {
  const Picture src = Noise(45, 19, 9);
  struct WarpCase {
    int depth, blur, bump;
    float cubic;
  };
  for (const WarpCase c : {WarpCase{1024, 0, 1024, -1.0f}, WarpCase{5000, 40, -3, 2.0f},
                           WarpCase{-448, 1, 99999, NAN}, WarpCase{448, 16, 448, 0.0f}}) {
    Picture fast(45, 19), scalar(45, 19);
    orvane::filters::WarpSharpWith(On(GetParam(), 2), 45, 19, src.bytes.data(), fast.bytes.data(),
                                   c.depth, c.blur, c.bump, c.cubic);
    orvane::filters::WarpSharpWith(kScalar, 45, 19, src.bytes.data(), scalar.bytes.data(), c.depth,
                                   c.blur, c.bump, c.cubic);
    EXPECT_EQ(fast.bytes, scalar.bytes) << c.depth << " " << c.blur << " " << c.bump;
  }
  for (const auto& [threshold, strength] : {std::pair{0, 255}, {255, 255}, {-5, 999}, {19, 0}}) {
    Picture fast(45, 19), scalar(45, 19);
    orvane::filters::MSharpenWith(On(GetParam(), 2), 45, 19, src.bytes.data(), fast.bytes.data(),
                                  threshold, strength, 1, 0);
    orvane::filters::MSharpenWith(kScalar, 45, 19, src.bytes.data(), scalar.bytes.data(), threshold,
                                  strength, 1, 0);
    EXPECT_EQ(fast.bytes, scalar.bytes) << threshold << " " << strength;
  }
}

TEST_P(FiltersVectorPath, ResultDoesNotDependOnWorkerCount) {
  const Picture src = Scene(301, 67, 5);
  const Picture warp = Warp(src, 448, On(GetParam(), 1));
  const Picture sharp = Sharpen(src, 210, true, false, On(GetParam(), 1));
  for (int workers : {2, 3, 8}) {
    EXPECT_EQ(Warp(src, 448, On(GetParam(), workers)).bytes, warp.bytes) << workers;
    EXPECT_EQ(Sharpen(src, 210, true, false, On(GetParam(), workers)).bytes, sharp.bytes)
        << workers;
  }
}

// The filters run in bands of rows that reuse small scratch buffers; every
// band must see the rows beside it as the whole picture has them. The
// reference here runs each stage once over the whole picture.
TEST_P(FiltersVectorPath, BandsMatchStagesOverTheWholePicture) {
  using namespace orvane::filters::detail;
  for (const auto [w, h] :
       {Size{23, 33}, Size{40, 64}, Size{31, 65}, Size{57, 131}, Size{19, 200}}) {
    const Picture src = Scene(w, h, std::uint32_t(w * h));
    const std::size_t stride = std::size_t(w) * 3;
    std::vector<std::uint16_t> blur(stride * h);
    std::vector<std::int16_t> detail(stride * h);
    const PlaneRows<std::uint16_t> whole{blur.data(), 0, stride};
    const PlaneRows<std::int16_t> details{detail.data(), 0, stride};
    GaussStage(src.bytes.data(), whole, w, h, 0, h);
    DetailStage(src.bytes.data(), whole, details, w, h, 0, h);
    Picture want(w, h);
    const SharpenParams params =
        MakeSharpenParams(w, h, NoiseFloor(src.bytes.data(), w, h, 19), 150, 1, 0);
    SharpenStage(src.bytes.data(), details, want.bytes.data(), params, 0, h);
    for (int workers : {1, 2, 3}) {
      EXPECT_EQ(Sharpen(src, 150, true, false, On(GetParam(), workers)).bytes, want.bytes)
          << w << "x" << h << " workers " << workers;
    }
    EXPECT_EQ(Sharpen(src, 150, true, false, kScalar).bytes, want.bytes) << w << "x" << h;

    // Warp sharpening, its edge map smoothed the three times the job asks for.
    const WarpParams warp = MakeWarpParams(w, h, 320, 3, 320, -0.6f);
    std::vector<std::uint8_t> luma(std::size_t(w) * h);
    std::vector<std::uint16_t> edge(luma.size()), spare(luma.size());
    const PlaneRows<std::uint8_t> l{luma.data(), 0, std::size_t(w)};
    PlaneRows<std::uint16_t> e{edge.data(), 0, std::size_t(w)}, t{spare.data(), 0, std::size_t(w)};
    LumaStage(src.bytes.data(), l, w, 0, h);
    EdgeStage(l, e, w, h, warp.floor, 0, h);
    for (int pass = 0; pass < warp.passes; ++pass) {
      SmoothStage(e, t, w, h, 0, h);
      std::swap(e, t);
    }
    Picture warped(w, h);
    WarpStage(src.bytes.data(), e, warped.bytes.data(), warp, 0, h);
    for (int workers : {1, 2, 3})
      EXPECT_EQ(Warp(src, 320, On(GetParam(), workers)).bytes, warped.bytes)
          << w << "x" << h << " workers " << workers;
    EXPECT_EQ(Warp(src, 320, kScalar).bytes, warped.bytes) << w << "x" << h;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryVectorPath, FiltersVectorPath,
    ::testing::ValuesIn(orvane::runtime::VectorPathsUpTo(orvane::filters::kWidestFilterPath)),
    orvane::testing::PathCaseName);

// ---- What both filters leave alone -------------------------------------------

struct Filter {
  const char* name;
  Picture (*run)(const Picture&);
};

const Filter kFiltersAtMaximum[] = {
    {"WarpSharpBoosted7", [](const Picture& p) { return Warp(p, 448); }},
    {"WarpSharpBeyondRange", [](const Picture& p) { return Warp(p, 5000); }},
    {"Sharpen7", [](const Picture& p) { return Sharpen(p, 210); }},
    {"SharpenBeyondRange", [](const Picture& p) { return Sharpen(p, 999); }},
};

class LeftAlone : public ::testing::TestWithParam<Filter> {};

TEST_P(LeftAlone, FlatPicture) {
  Picture flat(33, 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 33; ++x) {
      flat.At(x, y, 0) = 30;
      flat.At(x, y, 1) = 140;
      flat.At(x, y, 2) = 220;
    }
  EXPECT_EQ(GetParam().run(flat).bytes, flat.bytes);
}

// Grain, all there is in the picture, is neither sharpened nor stirred up.
TEST_P(LeftAlone, FaintNoise) {
  const Picture noise = FaintNoise(64, 48);
  const double before = StandardDeviation(noise);
  const double after = StandardDeviation(GetParam().run(noise));
  EXPECT_NEAR(after / before, 1.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Filters, LeftAlone, ::testing::ValuesIn(kFiltersAtMaximum),
                         [](const auto& info) { return std::string(info.param.name); });

// Steps between 60 and 190, sharp and blurred: the filter's output stays
// within a few levels of the two plateaus.
template <class Filter>
void ExpectNoRinging(Filter filter) {
  for (double sigma : {0.0, 0.7, 1.5, 3.0}) {
    const Picture out = filter(Step(40, 7, 60, 190, sigma));
    const auto [mn, mx] = std::minmax_element(out.bytes.begin(), out.bytes.end());
    EXPECT_GE(*mn, 58) << "sigma " << sigma;
    EXPECT_LE(*mx, 192) << "sigma " << sigma;
  }
}

// ---- Warp sharpening ---------------------------------------------------------

// The strengths the resize job passes: 32 per level, twice that boosted.
TEST(WarpSharp, NarrowsASoftEdgeMoreAtEveryHigherStrength) {
  const double lo = 40, hi = 200;
  const Picture src = Step(64, 9, lo, hi, 2.5);
  const double before = RiseWidth(src, 4, lo, hi);
  double previous = before;
  for (int strength : {32, 64, 96, 128, 160, 224, 320}) {
    const double width = RiseWidth(Warp(src, strength), 4, lo, hi);
    EXPECT_LT(width, previous) << strength;
    previous = width;
  }
  EXPECT_LT(RiseWidth(Warp(src, 32), 4, lo, hi), 0.97 * before) << "level 1 shows";
  EXPECT_LE(RiseWidth(Warp(src, 160), 4, lo, hi), 0.75 * before) << "level 5";
  EXPECT_LE(RiseWidth(Warp(src, 448), 4, lo, hi), RiseWidth(Warp(src, 320), 4, lo, hi));
}

// Sharpening by resampling must not invent levels beyond the two plateaus.
TEST(WarpSharp, StepEdgesDoNotRing) {
  ExpectNoRinging([](const Picture& src) { return Warp(src, 448); });
}

TEST(WarpSharp, ShadingBarelyChanges) {
  const Picture shaded = Shaded();
  for (int strength : {32, 160, 448}) EXPECT_LE(MaxDifference(Warp(shaded, strength), shaded), 2);
}

TEST(WarpSharp, ZeroDepthCopies) {
  const Picture src = Scene(29, 13, 6);
  Picture dst(29, 13);
  EXPECT_EQ(Effect_WarpSharp(29, 13, src.bytes.data(), dst.bytes.data(), 58, 0, 3, 448, -0.6f), 0);
  EXPECT_EQ(dst.bytes, src.bytes);
}

// Lines one to three pixels wide, bright on dark and dark on bright, and a
// single dot: the edge map sees each as one edge in its middle and would
// fetch the line's pixels from beside it, wiping it out. They keep their level.
TEST(WarpSharp, ThinLinesAndDotsSurvive) {
  for (const auto& [line, ground] : {std::pair{230, 30}, {30, 230}})
    for (int width : {1, 2, 3}) {
      Picture src(40, 9);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 40; ++x) src.SetGrey(x, y, x >= 19 && x < 19 + width ? line : ground);
      for (int strength : {32, 160, 448}) {
        const Picture out = Warp(src, strength);
        for (int x = 19; x < 19 + width; ++x)
          EXPECT_EQ(out.At(x, 4, 1), line) << line << " on " << ground << ", width " << width
                                           << ", strength " << strength << ", x " << x;
      }
    }
  Picture dot(15, 15, 40);
  dot.SetGrey(7, 7, 250);
  EXPECT_EQ(Warp(dot, 448).At(7, 7, 1), 250);
}

// The hold that keeps thin lines is all there where a pixel stands far out of
// its neighbours' mean and fades out towards the middle of a soft edge, where
// the Laplacian is small and changes sign: a hold that switched there would
// move single pixels along the edge and draw stair-steps.
TEST(WarpSharp, HoldFadesInWithTheLaplacian) {
  using orvane::filters::detail::AwayFromNeighbours;
  struct Case {
    int warped, own, laplacian, want;
  };
  for (const Case c : {Case{100, 120, 0, 100},     // the middle of an edge: as warped
                       Case{100, 120, 16, 100},    // below the fade
                       Case{100, 120, 24, 110},    // halfway held
                       Case{100, 120, 32, 120},    // fully held: never darkens
                       Case{100, 120, 400, 120},   // a thin bright line
                       Case{140, 120, 400, 140},   // moving away is allowed
                       Case{140, 120, -400, 120},  // a dark line never brightens
                       Case{140, 120, -24, 130}}) {
    EXPECT_EQ(AwayFromNeighbours(c.warped, c.own, c.laplacian), c.want)
        << c.warped << " " << c.own << " " << c.laplacian;
  }
}

// ---- Masked sharpening -------------------------------------------------------

TEST(MSharpen, NarrowsABlurredEdge) {
  const double lo = 40, hi = 220;
  const Picture src = Step(48, 9, lo, hi, 1.5);
  const double before = RiseWidth(src, 4, lo, hi);
  EXPECT_LT(RiseWidth(Sharpen(src, 30), 4, lo, hi), 0.95 * before);
  EXPECT_LT(RiseWidth(Sharpen(src, 90), 4, lo, hi), 0.8 * before);
}

// Soft-edged shapes, as an enlargement leaves them: the acutance gain grows
// with every level, and the first level already shows.
TEST(MSharpen, GainGrowsWithEveryLevel) {
  const Picture src = Scene(96, 64, 8, 0);
  Picture soft(96, 64);
  for (int y = 0; y < 64; ++y)  // a 3 x 3 box blur, twice: edges about 2 pixels wide
    for (int x = 0; x < 96; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int j = -2; j <= 2; ++j)
          for (int i = -2; i <= 2; ++i) {
            const int weight = (3 - std::abs(i)) * (3 - std::abs(j));
            sum += weight * src.At(std::clamp(x + i, 0, 95), std::clamp(y + j, 0, 63), c);
          }
        soft.At(x, y, c) = std::uint8_t((sum + 40) / 81);
      }
  const double before = Acutance(soft);
  double previous = before;
  for (int level = 1; level <= 7; ++level) {
    const double after = Acutance(Sharpen(soft, 30 * level));
    EXPECT_GT(after, previous) << "level " << level;
    previous = after;
  }
  EXPECT_GT(Acutance(Sharpen(soft, 30)), 1.05 * before);
  EXPECT_GT(Acutance(Sharpen(soft, 90)), 1.2 * before);
}

// The hold to the 5 x 5 range takes away the halo that unsharp masking draws.
TEST(MSharpen, StepEdgesDoNotRing) {
  ExpectNoRinging([](const Picture& src) { return Sharpen(src, 210); });
}

// An enlarged picture's grain (noise at half the resolution, enlarged 2x)
// with a soft edge across it: the floor comes from the grain, which stays
// exactly as it was away from the edge, while the edge steepens.
TEST(MSharpen, GrainIsLeftAloneWhileTheEdgeSteepens) {
  const int w = 128, h = 80;
  std::mt19937 rng(7);
  std::vector<double> coarse((w / 2 + 1) * (h / 2 + 1) * 3);
  for (double& v : coarse) v = int(rng() % 9) - 4.0;
  auto grain = [&](int x, int y, int c) {  // bilinear between the coarse samples
    const int cx = x / 2, cy = y / 2;
    const double fx = (x % 2) * 0.5, fy = (y % 2) * 0.5;
    auto at = [&](int i, int j) { return coarse[(std::size_t(j) * (w / 2 + 1) + i) * 3 + c]; };
    return (1 - fy) * ((1 - fx) * at(cx, cy) + fx * at(cx + 1, cy)) +
           fy * ((1 - fx) * at(cx, cy + 1) + fx * at(cx + 1, cy + 1));
  };
  const Picture edge = Step(w, h, 60, 200, 1.5);
  Picture src(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        src.At(x, y, c) = std::uint8_t(std::lround(edge.At(x, y, c) + grain(x, y, c)));
  auto edge_acutance = [&](const Picture& p) {  // |Laplacian| near the edge
    double sum = 0;
    for (int y = 1; y + 1 < h; ++y)
      for (int x = 56; x < 72; ++x)
        for (int c = 0; c < 3; ++c)
          sum += std::abs(4 * p.At(x, y, c) - p.At(x - 1, y, c) - p.At(x + 1, y, c) -
                          p.At(x, y - 1, c) - p.At(x, y + 1, c));
    return sum;
  };
  double previous = edge_acutance(src);
  for (int strength : {30, 90, 210}) {
    const Picture out = Sharpen(src, strength);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (x >= 48 && x < 80) continue;
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(out.At(x, y, c), src.At(x, y, c)) << x << "," << y << " at " << strength;
      }
    EXPECT_GT(edge_acutance(out), previous) << strength;
    previous = edge_acutance(out);
  }
  EXPECT_GT(previous, 1.15 * edge_acutance(src));
}

// A soft edge 20 degrees from vertical, as an enlargement leaves it: each
// row's 50 % crossing lies on a straight line, but for the rounding of each
// value to a level. Sharpening must not amplify that rounding into steps: the
// crossings' root-mean-square distance from their fitted line stays close to
// what it was.
TEST(MSharpen, SoftDiagonalEdgeStaysStraight) {
  const int w = 96, h = 72;
  const double angle = 20 * std::acos(-1.0) / 180, sigma = 2.4;
  Picture src(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = (x - w / 3.0 - std::tan(angle) * y) * std::cos(angle);
      const double t = 0.5 * (1 + std::erf(d / (sigma * std::sqrt(2.0))));
      const int lo[3] = {40, 100, 30}, hi[3] = {90, 200, 80};
      for (int c = 0; c < 3; ++c)
        src.At(x, y, c) = std::uint8_t(std::lround(lo[c] + (hi[c] - lo[c]) * t));
    }
  auto steps = [&](const Picture& p) {
    std::vector<double> ys, xs;
    for (int y = 4; y + 4 < h; ++y)
      for (int x = 5; x + 4 < w; ++x) {
        const double a = p.At(x - 1, y, 1), b = p.At(x, y, 1);
        if (a < 150 && b >= 150) {
          ys.push_back(y);
          xs.push_back(x - 1 + (150 - a) / (b - a));
          break;
        }
      }
    const double n = double(xs.size());
    double sy = 0, sx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < xs.size(); ++i)
      sy += ys[i], sx += xs[i], syy += ys[i] * ys[i], sxy += ys[i] * xs[i];
    const double slope = (n * sxy - sy * sx) / (n * syy - sy * sy);
    const double offset = (sx - slope * sy) / n;
    double sum = 0;
    for (std::size_t i = 0; i < xs.size(); ++i)
      sum += (xs[i] - offset - slope * ys[i]) * (xs[i] - offset - slope * ys[i]);
    return std::sqrt(sum / n);
  };
  const double before = steps(src);
  ASSERT_GT(before, 0.01) << "the rounding shows";
  for (int strength : {30, 90, 210}) {
    const Picture out = Sharpen(src, strength);
    EXPECT_LT(steps(out), 1.25 * before) << strength;
    EXPECT_LT(RiseWidth(out, h / 2, 100, 200), RiseWidth(src, h / 2, 100, 200)) << strength;
  }
}

// Shading carries no detail but the rounding of its levels, which is under
// half a level and taken out before anything is amplified: nothing changes.
TEST(MSharpen, GentleShadingUnchanged) {
  const Picture shaded = Shaded(100);
  for (int strength : {30, 90, 210}) EXPECT_EQ(Sharpen(shaded, strength).bytes, shaded.bytes);
}

TEST(MSharpen, MaskMarksTheEdgeInWhiteOnBlack) {
  const Picture src = Step(20, 6, 50, 200, 0);  // step between x = 9 and x = 10
  for (const bool highq : {false, true}) {
    const Picture mask = Sharpen(src, 90, highq, true);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 20; ++x) {
        // The detail is not 0 within two columns of the step (x = 8 to 11),
        // where the 5 x 5 blur sees both sides, and far above any floor; the
        // mask's window reaches two columns further.
        const std::uint8_t want = x >= 6 && x <= 13 ? 255 : 0;
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(mask.At(x, y, c), want) << x << "," << y << " highq " << highq;
      }
  }
}

// highq widens the mask's window from the plus to the whole square: a small
// bright square is then also seen from its diagonals.
TEST(MSharpen, HighQualityAlsoLooksAlongDiagonals) {
  Picture src(13, 13, 100);
  for (int y = 5; y <= 6; ++y)
    for (int x = 5; x <= 6; ++x) src.SetGrey(x, y, 255);
  const Picture plain = Sharpen(src, 90, false, true);
  const Picture diag = Sharpen(src, 90, true, true);
  int plain_count = 0, diag_count = 0;
  for (std::size_t i = 0; i < plain.bytes.size(); ++i) {
    plain_count += plain.bytes[i] != 0;
    diag_count += diag.bytes[i] != 0;
    EXPECT_LE(plain.bytes[i], diag.bytes[i]) << "highq may only add edge pixels";
  }
  EXPECT_GT(plain_count, 0);
  EXPECT_GT(diag_count, plain_count);
  EXPECT_EQ(diag.At(1, 2, 0), 255) << "diagonal from the square";
  EXPECT_EQ(plain.At(1, 2, 0), 0);
}

// The floor is the block sum of the pixels' largest |D| that a tenth of the
// sampled blocks stay below, whatever the workers' share; blocks at the
// picture's edges see clamped neighbours, as every stage does.
TEST(MSharpen, NoiseFloorIsTheFlattestTenthOfTheBlocks) {
  using namespace orvane::filters::detail;
  for (const auto [w, h] : {Size{200, 150}, Size{80, 17}, Size{15, 40}}) {
    // Grain whose strength changes from one sampled block to the next.
    Picture src(w, h);
    std::mt19937 rng(std::uint32_t(w + h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          src.At(x, y, c) =
              std::uint8_t(100 + rng() % (3 + 6 * ((x / kFloorSpacing + y / kFloorSpacing) % 4)));
    std::vector<std::int32_t> sums;
    for (int by = 0; by + kFloorBlock <= h; by += kFloorSpacing)
      for (int bx = 0; bx + kFloorBlock <= w; bx += kFloorSpacing) {
        std::int32_t sum = 0;
        for (int y = by; y < by + kFloorBlock; ++y)
          for (int x = bx; x < bx + kFloorBlock; ++x) {
            int most = 0;
            for (int c = 0; c < 3; ++c) {
              const int g = GaussAt(src.bytes.data(), w, h, x, y, c);
              most = std::max(most, std::abs(int(DetailAt(src.bytes.data(), w, h, x, y, c, g))));
            }
            sum += most;
          }
        sums.push_back(sum);
      }
    std::int32_t want = 19 * 16;  // no block fits: the lowest floor
    if (!sums.empty()) {
      std::sort(sums.begin(), sums.end());
      want = std::max(want, sums[sums.size() / kFloorQuantile]);
    }
    if (w == 200) {
      EXPECT_GT(want, 19 * 16) << "the grain sets the floor";
    }
    for (int workers : {1, 2, 3})
      EXPECT_EQ(NoiseFloor(src.bytes.data(), w, h, 19, workers), want) << w << "x" << h;
  }
}

TEST(MSharpen, ZeroStrengthCopies) {
  const Picture src = Scene(29, 13, 7);
  EXPECT_EQ(Sharpen(src, 0).bytes, src.bytes);
}

}  // namespace
