// The resampler's rule on tiny pictures, its errors, and the fast path
// against the scalar reference.
#include "core/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <vector>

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

// Reductions and enlargements worked out by hand. Target pixel i sits at c = i / s in the
// source, s = (D - 1) / (S - 1); it weighs source pixels j within the kernel's reach of c, by
// kernel(c - j) when enlarging and by kernel((c - j) * s) * s when reducing (the kernel stretched
// by 1 / s), each list scaled to sum to 1. Index -1 reads 1, index S reads S - 1. Sums round to
// the nearest byte, ties to even.
struct HandCase {
  const char* name;
  const char* filter;
  std::vector<int> row;
  std::vector<int> expected;
  friend void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }
};

class ResampleByHand : public ::testing::TestWithParam<HandCase> {};

TEST_P(ResampleByHand, GivesTheWorkedOutRow) {
  const HandCase& c = GetParam();
  Bitmap src(int(c.row.size()), 1);
  for (std::size_t x = 0; x < c.row.size(); ++x) {
    const auto v = std::uint8_t(c.row[x]);
    src.SetPixel(int(x), 0, RGB(v, v, v));
  }
  const int w = int(c.expected.size());
  for (KernelPath path : {KernelPath::Scalar, KernelPath::Auto}) {
    const Bitmap out = Resample(src, w, 1, c.filter, On(path));
    std::vector<int> got;
    for (int x = 0; x < w; ++x) got.push_back(Grey(out, x));
    EXPECT_EQ(got, c.expected) << runtime::PathName(path);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ResampleByHand,
    ::testing::Values(
        // s = 2 / 1 = 2: c = 0, 0.5, 1. Middle: 0.5 * 10 + 0.5 * 200 = 105.
        HandCase{"TriangleTwoToThree", "Triangle", {10, 200}, {10, 105, 200}},
        // s = 3 / 2 = 1.5: c = 0, 2/3, 4/3, 2.
        //   x1: 1/3 * 10 + 2/3 * 200 = 136.67 -> 137
        //   x2: 2/3 * 200 + 1/3 * 40 = 146.67 -> 147
        HandCase{"TriangleThreeToFour", "Triangle", {10, 200, 40}, {10, 137, 147, 40}},
        // s = 2 / 4 = 0.5: c = 0, 2, 4; weights 1/4, 1/2, 1/4 on c - 1, c, c + 1.
        //   x0: 1/4 * 50 (index -1 reads 1) + 1/2 * 10 + 1/4 * 50 = 30
        //   x1: 1/4 * 50 + 1/2 * 200 + 1/4 * 30 = 120
        //   x2: 1/4 * 30 + 1/2 * 100 + 1/4 * 100 (index 5 reads 4) = 82.5 -> 82 (tie to even)
        HandCase{"TriangleFiveToThree", "Triangle", {10, 50, 200, 30, 100}, {30, 120, 82}},
        // s = 2 / 5 = 0.4: the box stretched to half-width 1.25, c = 0, 2.5, 5.
        //   x0: (c - j) * 0.4 in (-0.5, 0.5] for j = -1, 0, 1: (50 + 10 + 50) / 3 = 36.67 -> 37
        //   x1: j = 2, 3 (0.2 and -0.2; 1 and 4 give +-0.6): (200 + 30) / 2 = 115
        //   x2: j = 4, 5, 6 (index 6 reads 5): (100 + 7 + 7) / 3 = 38
        HandCase{"BoxSixToThree", "Box", {10, 50, 200, 30, 100, 7}, {37, 115, 38}}),
    [](const auto& info) { return std::string(info.param.name); });

// The rule once more, in double precision and written out afresh, for pictures too big to work
// out by hand; the resampler's single-precision sums may round a byte differently on each of its
// two passes, so a pixel may differ by 2 at most.
double Lanczos3(double x) {
  if (x == 0) return 1;
  if (std::abs(x) >= 3) return 0;
  const double px = M_PI * x;
  return std::sin(px) / px * std::sin(px / 3) / (px / 3);
}

std::vector<double> ReferenceLine(const std::vector<double>& src, int dst) {
  const int n = int(src.size());
  const double s = n == 1 ? double(dst) : double(dst - 1) / double(n - 1);
  const double stretch = s < 1 ? 1 / s : 1;
  std::vector<double> out(std::size_t(dst), 0.0);
  for (int i = 0; i < dst; ++i) {
    const double c = i / s;
    double sum = 0, weights = 0;
    for (long j = long(std::floor(c - 3 * stretch)); j <= long(std::ceil(c + 3 * stretch)); ++j) {
      const double w = Lanczos3((c - double(j)) / stretch) / stretch;
      const long k = std::clamp(j < 0 ? -j : j >= n ? 2L * n - 1 - j : j, 0L, long(n - 1));
      sum += w * src[std::size_t(k)];
      weights += w;
    }
    out[std::size_t(i)] = sum / weights;
  }
  return out;
}

double Clamped(double v) { return std::clamp(std::nearbyint(v), 0.0, 255.0); }

// Green channel of a w x h picture through the reference, rows first and then columns, with the
// bytes in between as the resampler keeps them.
std::vector<std::vector<double>> Reference(const Bitmap& src, int w, int h) {
  std::vector<std::vector<double>> rows;
  for (int y = 0; y < src.Height(); ++y) {
    std::vector<double> line;
    for (int x = 0; x < src.Width(); ++x) line.push_back(GetGValue(src.Pixels(x, y)));
    rows.push_back(ReferenceLine(line, w));
  }
  std::vector<std::vector<double>> out(std::size_t(h), std::vector<double>(std::size_t(w), 0.0));
  for (int x = 0; x < w; ++x) {
    std::vector<double> column;
    for (const auto& r : rows) column.push_back(Clamped(r[std::size_t(x)]));
    const std::vector<double> done = ReferenceLine(column, h);
    for (int y = 0; y < h; ++y) out[std::size_t(y)][std::size_t(x)] = done[std::size_t(y)];
  }
  return out;
}

TEST(Resample, OvershootIsClampedAtBothEnds) {
  // A hard step enlarged with Lanczos3 rings past black and white; the reference finds where.
  const Bitmap step = Row({0, 0, 0, 0, 255, 255, 255, 255});
  const Bitmap out = Resample(step, 29, 1, "Lanczos3");
  const auto expected = ReferenceLine({0, 0, 0, 0, 255, 255, 255, 255}, 29);
  int above = 0, below = 0;
  for (int i = 0; i < 29; ++i) {
    const int got = GetGValue(out.Pixels(i, 0));
    if (expected[std::size_t(i)] > 255) {
      ++above;
      EXPECT_EQ(got, 255) << i;
    } else if (expected[std::size_t(i)] < 0) {
      ++below;
      EXPECT_EQ(got, 0) << i;
    } else {
      EXPECT_NEAR(got, Clamped(expected[std::size_t(i)]), 1) << i;
    }
  }
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
}

TEST(Resample, ReflectionIsClampedForTinySourcesAndWideReach) {
  // Lanczos3 over 1 and 2 pixels, and a strong reduction: every index must
  // land inside the source, and the pictures come out as the reference says.
  struct Case {
    int src, dst;
  } cases[] = {{1, 7}, {2, 9}, {3, 2}, {40, 2}, {200, 3}, {5, 17}};
  for (const auto& c : cases) {
    const auto table = detail::BuildContributions(c.dst, c.src, detail::AxisScale(c.dst, c.src),
                                                  KernelLanczos3, 3.0f);
    for (const auto& item : table.items) {
      EXPECT_GE(item.source_index, 0);
      EXPECT_LT(item.source_index, c.src);
    }
    const Bitmap src = Noise(c.src, c.src, 5);
    const Bitmap out = Resample(src, c.dst, c.dst, "Lanczos3", On(KernelPath::Auto));
    ASSERT_EQ(out.Width(), c.dst);
    const auto expected = Reference(src, c.dst, c.dst);
    for (int y = 0; y < c.dst; ++y)
      for (int x = 0; x < c.dst; ++x)
        ASSERT_NEAR(GetGValue(out.Pixels(x, y)), Clamped(expected[std::size_t(y)][std::size_t(x)]),
                    2)
            << c.src << " -> " << c.dst << " at " << x << "," << y;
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

class ResampleWindowPath : public ::testing::TestWithParam<KernelPath> {};

// A window is cut from the whole picture's lists, so it must be that picture's crop on every
// path, wherever it lies: at a corner, inside, against the far edges, one pixel.
TEST_P(ResampleWindowPath, IsTheCropOfTheWholePicture) {
  SKIP_UNLESS_PROCESSOR_HAS(GetParam());
  struct Case {
    int sw, sh, dw, dh, left, top, w, h;
  } const cases[] = {
      {90, 60, 41, 27, 0, 0, 41, 27},  {90, 60, 41, 27, 7, 5, 20, 9},
      {90, 60, 41, 27, 40, 26, 1, 1},  {30, 20, 97, 71, 60, 0, 37, 71},
      {30, 20, 97, 71, 3, 44, 90, 27}, {5, 300, 12, 33, 2, 11, 9, 20},
  };
  for (const Case& c : cases) {
    for (const auto& f : FilterTable) {
      const Bitmap src = Noise(c.sw, c.sh, 77);
      Bitmap whole(c.dw, c.dh);
      ResampleBitmapWith(kScalar, src, whole, f.kernel, f.support);
      Bitmap want(c.w, c.h), got(c.w, c.h);
      BitBlt(want, 0, 0, c.w, c.h, whole, c.left, c.top);
      ResampleWindowWith(On(GetParam()), src, got, c.dw, c.dh, c.left, c.top, f.kernel, f.support);
      EXPECT_EQ(got, want) << f.name << " " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh
                           << " at " << c.left << "," << c.top;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, ResampleWindowPath,
                         ::testing::Values(KernelPath::Scalar, kWidestResamplePath),
                         testing::PathCaseName);

INSTANTIATE_TEST_SUITE_P(EveryVectorPath, ResampleVectorPath,
                         ::testing::ValuesIn(runtime::VectorPathsUpTo(kWidestResamplePath)),
                         testing::PathCaseName);

}  // namespace
}  // namespace orvane::core
