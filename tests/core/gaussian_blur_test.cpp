// The Gaussian blur's kernel, clamps and passes, the vector path against the
// reference, and the frosted margins painted with it.
#include "core/gaussian_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <vector>

#include "core/errors.h"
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

TEST(GaussKernel, RadiusFifteenKeepsNinetyOneTaps) {
  GaussKernel k;
  BuildGaussKernel(k, 15, 255, 1);
  EXPECT_EQ(k.HalfWidth, 45);
  double sum = 0;
  for (int j = -45; j <= 45; ++j) {
    EXPECT_EQ(k.Weight(j), k.Weight(-j));
    sum += k.Weight(j);
  }
  // Rounded to singles the weights add up to a little more than 1, which is
  // what keeps a uniform area's bytes under truncation.
  EXPECT_GE(sum, 1.0);
  EXPECT_LT(sum, 1.0 + 1e-6);
  EXPECT_GT(k.Weight(0), k.Weight(1));
}

TEST(GaussKernel, ZeroRadiusIsAFloatingPointError) {
  GaussKernel k;
  EXPECT_THROW_TEXT(BuildGaussKernel(k, 0, 255, 1), ZeroDivideError, "0 による浮動小数点数除算");
}

TEST(Clamps, IndexAndChannel) {
  EXPECT_EQ(ClampIndex(0, 9, 5), 5);
  EXPECT_EQ(ClampIndex(0, 9, -3), 0);
  EXPECT_EQ(ClampIndex(0, 9, 12), 9);
  struct Case {
    double value;
    int expected;
  };
  for (Case c : {Case{199.9999, 199}, Case{255.0, 255}, Case{254.999, 254}, Case{300.5, 255},
                 Case{-0.25, 0}, Case{0.0, 0}, Case{17.5, 17}})
    EXPECT_EQ(ClampChannel(0, 255, c.value), c.expected) << c.value;
}

TEST(BlurLine, OnePixelLineKeepsItsValue) {
  GaussKernel k;
  BuildGaussKernel(k, 15, 255, 1);
  std::uint8_t line[3] = {10, 200, 77};
  std::uint8_t out[3];
  BlurLine(line, 0, k, out);
  EXPECT_EQ(line[0], 10);
  EXPECT_EQ(line[1], 200);
  EXPECT_EQ(line[2], 77);
}

TEST(BlurLine, ImpulseSpreadsSymmetrically) {
  GaussKernel k;
  BuildGaussKernel(k, 2, 255, 1);
  std::vector<std::uint8_t> line(41 * 3, 0), out(41 * 3);
  line[20 * 3 + 1] = 255;
  BlurLine(line.data(), 40, k, out.data());
  EXPECT_GT(line[20 * 3 + 1], line[21 * 3 + 1]);
  for (int d = 1; d <= 20; ++d) EXPECT_EQ(line[(20 - d) * 3 + 1], line[(20 + d) * 3 + 1]) << d;
  EXPECT_EQ(line[20 * 3], 0);
}

class GBlurPaths : public ::testing::TestWithParam<KernelPath> {
 protected:
  void SetUp() override { SKIP_UNLESS_PROCESSOR_HAS(GetParam()); }
};

TEST_P(GBlurPaths, UniformAreasKeepTheirValue) {
  for (std::uint8_t v : {std::uint8_t(255), std::uint8_t(200), std::uint8_t(1), std::uint8_t(0)}) {
    Bitmap b = Solid(37, 23, v, v, v);
    const Bitmap before = b;
    GBlurWith(On(GetParam()), b, 15);
    EXPECT_EQ(b, before) << int(v);
  }
}

TEST_P(GBlurPaths, EmptyBitmapsAreLeftAlone) {
  Bitmap a(0, 5), b(5, 0);
  GBlurWith(On(GetParam()), a, 15);
  GBlurWith(On(GetParam()), b, 15);
  EXPECT_EQ(a.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
}

TEST_P(GBlurPaths, RefusesBitmapsThatAreNot24Bit) {
  Bitmap b = Noise(9, 9, 4);
  b.SetFormat(PixelFormat::Bits32);
  const Bitmap before = b;
  EXPECT_THROW_TEXT(GBlurWith(On(GetParam()), b, 15), PixelFormatError,
                    "GBlur only works for 24-bit bitmaps");
  EXPECT_EQ(b, before);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, GBlurPaths,
                         ::testing::Values(KernelPath::Scalar, KernelPath::Avx2,
                                           KernelPath::Avx512),
                         testing::PathCaseName);

// A single bright pixel on black, blurred: each row below is worked out from the Gaussian
// itself. Tap j weighs exp(-(j / r)^2 / 2), the taps kept (out to the half-width, written out
// here) scaled to sum to 1; bytes are truncated after each pass. The rows after the first pass:
// Radius 1 keeps 2 taps a side (weights 0.0545, 0.2442, 0.4026, 0.2442, 0.0545), radius 2 keeps 5,
// radius 3 keeps 8. Past the edges the outer pixel repeats, so an impulse on the edge collects
// every tap on its side: 255 * (0.4026 + 0.2442 + 0.0545) = 178.8, 255 * (0.2442 + 0.0545) = 76.2,
// 255 * 0.0545 = 13.9.
struct ImpulseCase {
  const char* name;
  double radius;
  int half_width;
  int width, at;
  std::vector<int> row;  // from x = 0
  friend void PrintTo(const ImpulseCase& c, std::ostream* os) { *os << c.name; }
};

class GBlurImpulse : public ::testing::TestWithParam<ImpulseCase> {};

std::vector<double> GaussWeights(double radius, int half_width) {
  std::vector<double> w;
  double sum = 0;
  for (int j = -half_width; j <= half_width; ++j) {
    w.push_back(std::exp(-(j / radius) * (j / radius) / 2));
    sum += w.back();
  }
  for (double& v : w) v /= sum;
  return w;
}

TEST_P(GBlurImpulse, RowsAndColumnsFollowTheGaussian) {
  const ImpulseCase& c = GetParam();
  std::vector<int> expected_row(std::size_t(c.width), 0);
  std::copy(c.row.begin(), c.row.end(), expected_row.begin());
  // The rows first; then each column spreads its byte by the same weights, truncating again.
  const int height = 2 * c.half_width + 5, cy = c.half_width + 2;
  Bitmap picture = Solid(c.width, height, 0, 0, 0);
  picture.SetPixel(c.at, cy, RGB(0, 255, 0));
  GBlurWith(kScalar, picture, c.radius);
  const std::vector<double> w = GaussWeights(c.radius, c.half_width);
  for (int y = 0; y < height; ++y) {
    const int dy = y - cy;
    std::vector<int> expected;
    for (int x = 0; x < c.width; ++x)
      expected.push_back(std::abs(dy) > c.half_width ? 0
                                                     : int(expected_row[std::size_t(x)] *
                                                           w[std::size_t(dy + c.half_width)]));
    std::vector<int> got;
    for (int x = 0; x < c.width; ++x) got.push_back(GetGValue(picture.Pixels(x, y)));
    EXPECT_EQ(got, expected) << "row " << dy << " from the impulse";
  }
  EXPECT_EQ(picture.Pixels(c.at, cy) & 0xFF00FF, 0u) << "channels must stay apart";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GBlurImpulse,
    ::testing::Values(
        ImpulseCase{"RadiusOne", 1, 2, 9, 4, {0, 0, 13, 62, 102, 62, 13, 0, 0}},
        ImpulseCase{"RadiusTwo", 2, 5, 15, 7, {0, 0, 2, 6, 16, 31, 45, 51, 45, 31, 16, 6, 2, 0, 0}},
        ImpulseCase{"RadiusThree",
                    3,
                    8,
                    19,
                    9,
                    {0, 0, 2, 4, 8, 14, 20, 27, 32, 34, 32, 27, 20, 14, 8, 4, 2, 0, 0}},
        ImpulseCase{"RadiusOneOnTheEdge", 1, 2, 5, 0, {178, 76, 13, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

class GBlurVectorPath : public ::testing::TestWithParam<KernelPath> {};

TEST_P(GBlurVectorPath, MatchesTheReferenceOnAnyNumberOfWorkers) {
  SKIP_UNLESS_PROCESSOR_HAS(GetParam());
  std::mt19937 rng(11);
  struct Size {
    int w, h;
  };
  std::vector<Size> sizes = {{1, 1},   {1, 50},  {50, 1}, {2, 3},   {5, 97},
                             {11, 10}, {16, 16}, {33, 7}, {91, 91}, {130, 45}};
  for (int i = 0; i < 6; ++i) sizes.push_back({int(rng() % 150) + 1, int(rng() % 150) + 1});
  int workers = 0;
  for (double radius : {15.0, 4.0, 1.5, 40.0}) {
    for (Size s : sizes) {
      for (Bitmap pic : {Noise(s.w, s.h, rng()), Checker(s.w, s.h, 3), Gradient(s.w, s.h)}) {
        Bitmap scalar = pic, vector = pic;
        GBlurWith(kScalar, scalar, radius);
        GBlurWith(On(GetParam(), workers), vector, radius);
        ASSERT_EQ(vector, scalar) << s.w << "x" << s.h << " radius " << radius << " on " << workers
                                  << " workers";
        workers = (workers + 1) % 4;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryVectorPath, GBlurVectorPath,
                         ::testing::ValuesIn(runtime::VectorPathsUpTo(kWidestBlurPath)),
                         testing::PathCaseName);

// The margin strip as we define it: the picture's pixels from (sx, sy) on,
// the nearest picture pixel where the strip reaches beyond it, then blurred.
Bitmap ExpectedStrip(const Bitmap& picture, int sx, int sy, int w, int h) {
  Bitmap strip(w, h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      strip.SetPixel(c, r,
                     picture.Pixels(ClampIndex(0, picture.Width() - 1, sx + c),
                                    ClampIndex(0, picture.Height() - 1, sy + r)));
  GBlur(strip, 15);
  return strip;
}

Bitmap Region(const Bitmap& b, int x, int y, int w, int h) {
  Bitmap out(w, h);
  BitBlt(out, 0, 0, w, h, b, x, y);
  return out;
}

// A canvas as the job builds it: box colour, picture centred.
Bitmap Boxed(const Bitmap& picture, int cw, int ch, int& x, int& y) {
  x = (cw - picture.Width()) / 2;
  y = (ch - picture.Height()) / 2;
  Bitmap canvas(cw, ch);
  canvas.FillRect({0, 0, cw, ch}, RGB(255, 0, 255));
  canvas.Draw(x, y, picture);
  return canvas;
}

bool HasColour(const Bitmap& b, Color colour) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixels(x, y) == colour) return true;
  return false;
}

TEST(FillFrostedMargins, LeftAndRightHoldTheBlurredOuterColumns) {
  const Bitmap picture = Noise(12, 10, 21);
  // An even and an odd difference: the right strip covers the picture's last
  // column, or lies flush against it.
  for (int canvas_w : {20, 21}) {
    int x, y;
    Bitmap canvas = Boxed(picture, canvas_w, 10, x, y);
    ASSERT_EQ(x, 4);
    FillFrostedMargins(canvas, picture, x, y);
    EXPECT_EQ(Region(canvas, 0, 0, 5, 10), ExpectedStrip(picture, 0, 0, 5, 10));
    EXPECT_EQ(Region(canvas, canvas_w - 5, 0, 5, 10), ExpectedStrip(picture, 7, 0, 5, 10));
    EXPECT_FALSE(HasColour(canvas, RGB(255, 0, 255))) << canvas_w;
  }
}

TEST(FillFrostedMargins, TopAndBottom) {
  const Bitmap picture = Noise(16, 9, 5);
  int x, y;
  Bitmap canvas = Boxed(picture, 16, 20, x, y);
  ASSERT_EQ(y, 5);
  FillFrostedMargins(canvas, picture, x, y);
  EXPECT_EQ(Region(canvas, 0, 0, 16, 6), ExpectedStrip(picture, 0, 0, 16, 6));
  EXPECT_EQ(Region(canvas, 0, 14, 16, 6), ExpectedStrip(picture, 0, 3, 16, 6));
  EXPECT_FALSE(HasColour(canvas, RGB(255, 0, 255)));
}

TEST(FillFrostedMargins, MarginsWiderThanThePictureRepeatItsEdge) {
  // A narrow portrait picture in a wide box: the strips reach far beyond it.
  const Bitmap picture = Noise(3, 8, 17);
  int x, y;
  Bitmap canvas = Boxed(picture, 30, 8, x, y);
  ASSERT_EQ(x, 13);
  FillFrostedMargins(canvas, picture, x, y);
  EXPECT_EQ(Region(canvas, 0, 0, 14, 8), ExpectedStrip(picture, 0, 0, 14, 8));
  EXPECT_EQ(Region(canvas, 16, 0, 14, 8), ExpectedStrip(picture, -11, 0, 14, 8));
  EXPECT_FALSE(HasColour(canvas, RGB(255, 0, 255)));
}

TEST(FillFrostedMargins, BothMarginsForASmallPicture) {
  const Bitmap picture = Noise(6, 4, 2);
  int x, y;
  Bitmap canvas = Boxed(picture, 14, 10, x, y);
  FillFrostedMargins(canvas, picture, x, y);
  EXPECT_FALSE(HasColour(canvas, RGB(255, 0, 255)));
  EXPECT_EQ(Region(canvas, 0, 0, 14, y + 1), ExpectedStrip(picture, 0, 0, 14, y + 1));
}

}  // namespace
}  // namespace orvane::core
