// The resampler's rule on tiny pictures, its errors, and the fast path
// against the scalar reference.
#include "core/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/errors.h"
#include "core/resample_internal.h"
#include "kernel_paths.h"
#include "test_support.h"

namespace orvane::core {
namespace {

using orvane::testing::Checker;
using orvane::testing::Gradient;
using orvane::testing::Noise;
using orvane::testing::Solid;
using runtime::KernelPath;
using testing::kScalar;
using testing::On;

const FilterEntry& Filter(const char* name) {
  for (const auto& f : FilterTable)
    if (f.name == name) return f;
  throw std::logic_error("no such filter");
}

Bitmap Resample(Bitmap src, int w, int h, const char* filter,
                const runtime::Execution& exec = kScalar) {
  Bitmap dst(w, h);
  const FilterEntry& f = Filter(filter);
  ResampleBitmapWith(exec, src, dst, f.kernel, f.support);
  return dst;
}

Bitmap Row(std::initializer_list<int> grey) {
  Bitmap b(int(grey.size()), 1);
  int x = 0;
  for (int v : grey) {
    b.SetPixel(x++, 0, RGB(std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)));
  }
  return b;
}

int Grey(const Bitmap& b, int x, int y = 0) { return GetRValue(b.Pixels(x, y)); }

TEST(Resample, BoxTwoToThreeTakesTheLowerIndexAtHalfPixel) {
  Bitmap out = Resample(Row({10, 200}), 3, 1, "Box");
  EXPECT_EQ(Grey(out, 0), 10);
  EXPECT_EQ(Grey(out, 1), 10);
  EXPECT_EQ(Grey(out, 2), 200);
}

TEST(Resample, OnePixelSourceFillsTheTarget) {
  for (const char* f : {"Box", "Triangle", "Hermite"}) {
    Bitmap out = Resample(Solid(1, 1, 30, 60, 90), 5, 4, f);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) ASSERT_EQ(out.Pixels(x, y), RGB(90, 60, 30)) << f;
  }
}

TEST(Resample, OnePixelHighSourceIsValid) {
  Bitmap out = Resample(Row({0, 255}), 2, 3, "Triangle");
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(Grey(out, 0, y), 0);
    EXPECT_EQ(Grey(out, 1, y), 255);
  }
}

TEST(Resample, EqualSizeBellMixesNeighboursWithReflectedEdges) {
  // Per pass: 0.125 * left + 0.75 * centre + 0.125 * right, index -1 reading
  // index 1 and index 4 reading index 3. Hand-computed:
  //   x0: 12.375 + 0 + 12.375 = 24.75 -> 25
  //   x1: 0 + 74.25 + 0.25 = 74.5     -> 74 (tie to even)
  //   x2: 12.375 + 1.5 + 1 = 14.875   -> 15
  //   x3: 0.25 + 6 + 1 = 7.25         -> 7
  // The single row reflects onto itself vertically, weights summing to 1.
  Bitmap out = Resample(Row({0, 99, 2, 8}), 4, 1, "Bell");
  EXPECT_EQ(Grey(out, 0), 25);
  EXPECT_EQ(Grey(out, 1), 74);
  EXPECT_EQ(Grey(out, 2), 15);
  EXPECT_EQ(Grey(out, 3), 7);
}

TEST(Resample, EqualSizeInterpolatingKernelsReproduceThePicture) {
  const Bitmap pic = Noise(9, 7, 3);
  for (const char* f : {"Box", "Triangle", "Hermite", "Lanczos3"}) {
    EXPECT_EQ(Resample(pic, 9, 7, f), pic) << f;
  }
}

TEST(Resample, AccumulatorTiesGoToEven) {
  EXPECT_EQ(detail::AccumulatorToByte(254.5f), 254);
  EXPECT_EQ(detail::AccumulatorToByte(253.5f), 254);
  EXPECT_EQ(detail::AccumulatorToByte(255.4f), 255);
  EXPECT_EQ(detail::AccumulatorToByte(-0.2f), 0);
  // The same ties end to end: the middle of 2 -> 3 with Triangle is the mean.
  EXPECT_EQ(Grey(Resample(Row({254, 255}), 3, 1, "Triangle"), 1), 254);
  EXPECT_EQ(Grey(Resample(Row({253, 254}), 3, 1, "Triangle"), 1), 254);
}

TEST(Resample, OvershootIsClampedAtBothEnds) {
  // A hard step enlarged with Lanczos3: find sums beyond 0 .. 255 by the rule
  // and check that they came out clamped.
  const Bitmap step = Row({0, 0, 0, 0, 255, 255, 255, 255});
  const Bitmap out = Resample(step, 29, 1, "Lanczos3");
  const auto cols =
      detail::BuildContributions(29, 8, detail::AxisScale(29, 8), KernelLanczos3, 3.0f);
  int above = 0, below = 0;
  for (int i = 0; i < 29; ++i) {
    float acc = 0;
    for (int k = 0; k < cols.count[i]; ++k) {
      const auto& c = cols.items[cols.start[i] + k];
      acc = detail::Accumulate(acc, std::uint8_t(Grey(step, c.source_index)), c.weight);
    }
    if (acc > 255) {
      ++above;
      EXPECT_EQ(Grey(out, i), 255);
    }
    if (acc < 0) {
      ++below;
      EXPECT_EQ(Grey(out, i), 0);
    }
  }
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
}

TEST(Resample, ReflectionIsClampedForTinySourcesAndWideReach) {
  // Lanczos3 over 1 and 2 pixels, and a strong reduction: every index must
  // land inside the source.
  struct Case {
    int src, dst;
  } cases[] = {{1, 7}, {2, 9}, {3, 2}, {40, 2}, {200, 3}};
  for (const auto& c : cases) {
    const auto table = detail::BuildContributions(c.dst, c.src, detail::AxisScale(c.dst, c.src),
                                                  KernelLanczos3, 3.0f);
    for (const auto& item : table.items) {
      EXPECT_GE(item.source_index, 0);
      EXPECT_LT(item.source_index, c.src);
    }
    Bitmap out = Resample(Noise(c.src, c.src, 5), c.dst, c.dst, "Lanczos3", On(KernelPath::Auto));
    EXPECT_EQ(out.Width(), c.dst);
  }
  // Index -1 reads 1; index S reads S - 1.
  const auto table = detail::BuildContributions(3, 3, 1.0f, KernelBell, 1.5f);
  EXPECT_EQ(table.items[table.start[0]].source_index, 1);
  EXPECT_EQ(table.items[table.start[2] + table.count[2] - 1].source_index, 2);
}

// Each contribution list is normalized, so a flat colour comes out exactly
// flat through every filter, at every ratio, along both axes and on both
// paths. (A 1-pixel target from a wider source divides by zero by design.)
TEST(ResampleNormalized, FlatColourStaysFlat) {
  struct Case {
    int src, dst;
  } cases[] = {{100, 37}, {1000, 333}, {1000, 517}, {1000, 640}, {1000, 999}, {50, 100},
               {1, 9},    {1, 1},      {7, 2},      {2, 3},      {3, 2000}};
  struct Colour {
    std::uint8_t b, g, r;
  } colours[] = {{0, 0, 0}, {255, 255, 255}, {200, 200, 200}, {3, 64, 128}, {77, 254, 1}};
  for (const auto& c : cases) {
    for (const auto& f : FilterTable) {
      for (const auto& k : colours) {
        for (KernelPath path : {KernelPath::Scalar, KernelPath::Auto}) {
          Bitmap wide = Solid(c.src, 2, k.b, k.g, k.r);
          Bitmap tall = Solid(2, c.src, k.b, k.g, k.r);
          Bitmap across(c.dst, 2), down(2, c.dst);
          ResampleBitmapWith(On(path), wide, across, f.kernel, f.support);
          ResampleBitmapWith(On(path), tall, down, f.kernel, f.support);
          ASSERT_EQ(across, Solid(c.dst, 2, k.b, k.g, k.r))
              << f.name << " " << c.src << " -> " << c.dst << " colour " << int(k.r);
          ASSERT_EQ(down, Solid(2, c.dst, k.b, k.g, k.r))
              << f.name << " " << c.src << " -> " << c.dst << " colour " << int(k.r);
        }
      }
    }
  }
  // The reduction that used to come out as stripes from 110 to 247.
  EXPECT_EQ(Resample(Solid(100, 75, 200, 200, 200), 37, 29, "Box"), Solid(37, 29, 200, 200, 200));
}

TEST(ResampleNormalized, ReducedGradientStaysMonotonic) {
  Bitmap ramp(256, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 256; ++x) ramp.SetPixel(x, y, RGB(x, x, x));
  for (const char* f : {"Box", "Triangle"}) {
    for (int width : {100, 37, 200, 255}) {
      const Bitmap out = Resample(ramp, width, 3, f);
      for (int y = 0; y < 3; ++y) {
        for (int x = 1; x < width; ++x) {
          ASSERT_GE(Grey(out, x, y), Grey(out, x - 1, y)) << f << " to " << width << " at " << x;
        }
      }
      EXPECT_LE(Grey(out, 0), 2) << f;
      EXPECT_GE(Grey(out, width - 1), 253) << f;
    }
  }
}

TEST(ResampleNormalized, EachListSumsToOneInItsOwnOrder) {
  for (const auto& f : FilterTable) {
    for (auto [src, dst] : {std::pair{100, 37}, std::pair{9, 31}, std::pair{1000, 999}}) {
      const auto table =
          detail::BuildContributions(dst, src, detail::AxisScale(dst, src), f.kernel, f.support);
      for (int i = 0; i < table.Size(); ++i) {
        long double sum = 0;
        for (int k = 0; k < table.count[i]; ++k) sum += table.items[table.start[i] + k].weight;
        ASSERT_NEAR(double(sum), 1.0, 1e-6) << f.name << " list " << i;
      }
    }
  }
}

TEST(ResampleErrors, EmptySourceIsTooSmallBeforeAnythingChanges) {
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
    Bitmap src(w, h);
    Bitmap dst = Solid(3, 3, 7, 7, 7);
    const Bitmap before = dst;
    EXPECT_THROW_TEXT(ResampleBitmap(src, dst, KernelBox, 0.5f), Error, "Source bitmap too small");
    EXPECT_EQ(dst, before);
  }
}

TEST(ResampleErrors, OnePixelTargetFromWiderOrTallerSourceDividesByZero) {
  for (KernelPath path : {KernelPath::Scalar, KernelPath::Avx2}) {
    Bitmap src = Noise(10, 10, 1);
    Bitmap narrow = Solid(1, 5, 1, 2, 3);
    EXPECT_THROW_TEXT(ResampleBitmapWith(On(path), src, narrow, KernelLanczos3, 3.0f),
                      ZeroDivideError, "0 による浮動小数点数除算");
    EXPECT_EQ(narrow, Solid(1, 5, 1, 2, 3));
    Bitmap flat = Solid(5, 1, 1, 2, 3);
    EXPECT_THROW_TEXT(ResampleBitmapWith(On(path), src, flat, KernelLanczos3, 3.0f),
                      ZeroDivideError, "0 による浮動小数点数除算");
    EXPECT_EQ(flat, Solid(5, 1, 1, 2, 3));
  }
}

TEST(ResampleErrors, ZeroTargetDimensionIsHarmless) {
  Bitmap src = Noise(5, 5, 2);
  Bitmap dst(0, 4);
  ResampleBitmap(src, dst, KernelLanczos3, 3.0f);
  EXPECT_EQ(dst.Width(), 0);
  EXPECT_EQ(dst.Height(), 4);
  Bitmap dst2(4, 0);
  ResampleBitmap(src, dst2, KernelLanczos3, 3.0f);
  EXPECT_EQ(dst2.Height(), 0);
  // A one-pixel source makes that scale 0 / 1 = 0, and the reach divides by it.
  Bitmap thin = Noise(1, 5, 2);
  Bitmap dst3(0, 4);
  EXPECT_THROW(ResampleBitmap(thin, dst3, KernelLanczos3, 3.0f), ZeroDivideError);
}

// The fma_exact proof is needed: with a tiny accumulator and a product that
// sits exactly between two singles, the extended sum loses the tiny part and
// the tie goes to even, while a fused operation sees it.
TEST(ResampleFusedStep, DiffersWithoutTheProof) {
  bool found = false;
  for (int byte = 1; byte < 256 && !found; ++byte) {
    for (int m = 1; m < 64 && !found; ++m) {
      const float w = 1.0f + std::ldexp(float(m), -23);
      const float acc = 1e-30f;
      const float fused = std::fma(float(byte), w, acc);
      found = fused != detail::Accumulate(acc, std::uint8_t(byte), w);
    }
  }
  EXPECT_TRUE(found);
  // ... so lists that mix such scales are not given to the fused path,
  // while ordinary ones are.
  const detail::Contribution mixed[2] = {{0, 1e-30f}, {1, 1.0f}};
  const detail::Contribution bell[3] = {{1, 0.125f}, {0, 0.75f}, {1, 0.125f}};
  const detail::Contribution lanczos_tail[3] = {{0, -2.30132e-8f}, {1, 1.0f}, {2, -2.30132e-8f}};
  EXPECT_FALSE(detail::ProveFmaExact(mixed, 2));
  EXPECT_TRUE(detail::ProveFmaExact(bell, 3));
  EXPECT_TRUE(detail::ProveFmaExact(lanczos_tail, 3));
}

struct RandomCase {
  int sw, sh, dw, dh;
};

class ResampleVectorPath : public ::testing::TestWithParam<KernelPath> {};

TEST_P(ResampleVectorPath, ByteIdenticalToScalar) {
  SKIP_UNLESS_PROCESSOR_HAS(GetParam());
  std::mt19937 rng(20261215);
  std::vector<RandomCase> cases = {
      {1, 1, 1, 1},     {1, 1, 9, 5},     {2, 2, 1, 1},       {1, 7, 13, 3},      {7, 1, 3, 13},
      {16, 16, 16, 16}, {33, 9, 11, 41},  {64, 48, 200, 150}, {200, 150, 64, 48}, {37, 29, 37, 29},
      {11, 11, 87, 3},  {300, 20, 7, 19}, {3, 300, 19, 7},
  };
  for (int i = 0; i < 25; ++i) {
    auto dim = [&](int hi) { return 1 + int(rng() % unsigned(hi)); };
    cases.push_back({dim(90), dim(90), dim(140), dim(140)});
  }
  int compared = 0;
  for (const auto& c : cases) {
    for (const auto& f : FilterTable) {
      for (int picture = 0; picture < 2; ++picture) {
        const Bitmap src = picture == 0 ? Noise(c.sw, c.sh, rng()) : Checker(c.sw, c.sh, 3);
        Bitmap a(c.dw, c.dh), b(c.dw, c.dh);
        Bitmap s1 = src, s2 = src;
        bool threw_a = false, threw_b = false;
        try {
          ResampleBitmapWith(kScalar, s1, a, f.kernel, f.support);
        } catch (const ZeroDivideError&) {
          threw_a = true;
        }
        try {
          ResampleBitmapWith(On(GetParam()), s2, b, f.kernel, f.support);
        } catch (const ZeroDivideError&) {
          threw_b = true;
        }
        ASSERT_EQ(threw_a, threw_b);
        ASSERT_EQ(a, b) << f.name << " " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 500);
}

TEST_P(ResampleVectorPath, LargeSmoothPictureMatchesAndThreadsDoNotMatter) {
  SKIP_UNLESS_PROCESSOR_HAS(GetParam());
  const Bitmap src = Gradient(181, 97);
  for (const char* f : {"Lanczos3", "Mitchell", "B-Spline"}) {
    const Bitmap scalar = Resample(src, 403, 211, f, kScalar);
    for (int workers : {0, 1, 3, 7}) {
      EXPECT_EQ(Resample(src, 403, 211, f, On(GetParam(), workers)), scalar)
          << f << " on " << workers << " workers";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryVectorPath, ResampleVectorPath,
                         ::testing::ValuesIn(runtime::VectorPathsUpTo(kWidestResamplePath)),
                         testing::PathCaseName);

}  // namespace
}  // namespace orvane::core
