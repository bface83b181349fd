// The fit solver's widths for known pictures, its ends without a solution,
// and the strip placement built from them.
#include "core/fit.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "core/errors.h"
#include "core/resample.h"
#include "test_support.h"

namespace orvane::core {
namespace {

using orvane::testing::Gradient;
using orvane::testing::Noise;

const FilterEntry& Lanczos3() {
  for (const auto& f : FilterTable)
    if (f.name == "Lanczos3") return f;
  throw std::logic_error("no Lanczos3");
}

struct WidthCase {
  const char* name;
  int source, dest, expected_result;
  std::array<int, 16> widths;
};

class FitWidths : public ::testing::TestWithParam<WidthCase> {};

TEST_P(FitWidths, MatchKnownSolutions) {
  const WidthCase& c = GetParam();
  std::array<std::int32_t, 16> widths{};
  EXPECT_EQ(FitStripWidths(c.source, c.dest, 16, widths.data()), c.expected_result);
  EXPECT_EQ(std::vector<int>(widths.begin(), widths.end()),
            std::vector<int>(c.widths.begin(), c.widths.end()));
  EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), c.dest);
}

INSTANTIATE_TEST_SUITE_P(
    Worked, FitWidths,
    ::testing::Values(
        // First pass meets the target at curvature 47.24; the samples end at
        // x = 1020, so the parabola is slightly lopsided.
        WidthCase{"w1024_to_1920",
                  1024,
                  1920,
                  64,
                  {193, 164, 139, 119, 102, 89, 81, 77, 76, 80, 89, 101, 117, 138, 163, 192}},
        // First pass undershoots; the refined pass meets it.
        WidthCase{"w1152_to_1920",
                  1152,
                  1920,
                  72,
                  {195, 166, 140, 119, 103, 90, 81, 77, 76, 80, 88, 100, 117, 137, 161, 190}},
        WidthCase{"w100_to_300",
                  100,
                  300,
                  6,
                  {35, 30, 25, 21, 18, 15, 13, 12, 11, 11, 12, 13, 16, 19, 22, 27}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitWidths, EndWithoutSolution) {
  struct Case {
    int source, dest;
  };
  // A wide source whose flattest parabola is still too wide; and two where
  // the total jumps over the target at every resolution until the counters
  // would leave the 32-bit range.
  for (Case c : {Case{4096, 1920}, Case{1020, 1921}, Case{1440, 1081}}) {
    std::array<std::int32_t, 16> widths{};
    EXPECT_EQ(FitStripWidths(c.source, c.dest, 16, widths.data()), -1)
        << c.source << "->" << c.dest;
  }
}

TEST(FitWidths, EverySolutionFillsTheCanvasAndEverySearchEnds) {
  // Includes sources past the width at which the first trial's 32-bit total
  // wraps around.
  for (int source : {16, 17, 31, 640, 1280, 2000, 3000, 3800, 5000}) {
    for (int dest : {320, 1366, 1920, 2560, 3840}) {
      std::array<std::int32_t, 16> widths{};
      const int cx = FitStripWidths(source, dest, 16, widths.data());
      if (cx == -1) continue;
      EXPECT_EQ(cx, source / 16);
      EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), dest) << source << "->" << dest;
    }
  }
}

TEST(FitWidths, ZeroSourceWidthIsAFloatingPointError) {
  std::array<std::int32_t, 16> widths{};
  EXPECT_THROW_TEXT(FitStripWidths(0, 100, 16, widths.data()), ZeroDivideError,
                    "0 による浮動小数点数除算");
}

TEST(PlaceFitStrips, EachStripIsResampledByItself) {
  Bitmap source = Noise(100, 40, 7);
  Bitmap scaled;
  PlaceFitStrips(source, scaled, 300, 60, Lanczos3().kernel, Lanczos3().support);
  ASSERT_EQ(scaled.Width(), 300);
  ASSERT_EQ(scaled.Height(), 60);

  const int widths[16] = {35, 30, 25, 21, 18, 15, 13, 12, 11, 11, 12, 13, 16, 19, 22, 27};
  int target_x = 0;
  for (int m = 0; m < 16; ++m) {
    Bitmap strip(6, 40);
    BitBlt(strip, 0, 0, 6, 40, source, m * 6, 0);
    Bitmap expected(widths[m], 60);
    ResampleBitmap(strip, expected, Lanczos3().kernel, Lanczos3().support);
    Bitmap placed(widths[m], 60);
    BitBlt(placed, 0, 0, widths[m], 60, scaled, target_x, 0);
    EXPECT_EQ(placed, expected) << "strip " << m;
    target_x += widths[m];
  }
}

TEST(PlaceFitStrips, NoSolutionGivesAWhiteCanvas) {
  Bitmap source = Gradient(4096, 8);
  Bitmap scaled = Noise(5, 5, 1);
  PlaceFitStrips(source, scaled, 1920, 12, Lanczos3().kernel, Lanczos3().support);
  Bitmap white(1920, 12);
  EXPECT_EQ(scaled, white);
}

TEST(PlaceFitStrips, SourceNarrowerThanTheStripCount) {
  std::array<std::int32_t, 16> widths{};
  ASSERT_EQ(FitStripWidths(12, 48, 16, widths.data()), 0);
  Bitmap source = Noise(12, 10, 3);
  Bitmap scaled;
  EXPECT_THROW_TEXT(PlaceFitStrips(source, scaled, 48, 10, Lanczos3().kernel, Lanczos3().support),
                    Error, "Source bitmap too small");
}

}  // namespace
}  // namespace orvane::core
