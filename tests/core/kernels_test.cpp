// Kernel values to six significant digits, as users' pictures depend on them.
#include "core/kernels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace orvane::core {
namespace {

// Pins the kernels to fixed values and the filter table to its order. The parameterised suite runs
// once for each row of kRows and compares kernel results as text, so a change too small to alter
// the sixth significant digit goes unseen. The plain tests cover what those rows leave open: the
// lower edge of the box, Lanczos3 at and beyond its reach, and the names and supports in
// FilterTable.
std::string SixDigits(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", double(v));
  return text;
}

struct KernelRow {
  const char* name;
  KernelFunc kernel;
  const char* values[6];  // at 0, 0.25, 0.5, 1, 1.5, 2.5
  friend void PrintTo(const KernelRow& row, std::ostream* os) { *os << row.name; }
};

const KernelRow kRows[] = {
    {"Box", KernelBox, {"1", "1", "1", "0", "0", "0"}},
    {"Triangle", KernelTriangle, {"1", "0.75", "0.5", "0", "0", "0"}},
    {"Hermite", KernelHermite, {"1", "0.84375", "0.5", "0", "0", "0"}},
    {"Bell", KernelBell, {"0.75", "0.6875", "0.5", "0.125", "0", "0"}},
    {"BSpline", KernelBSpline, {"0.666667", "0.611979", "0.479167", "0.166667", "0.0208333", "0"}},
    {"Lanczos3",
     KernelLanczos3,
     {"1", "0.890067", "0.607927", "-2.30132e-08", "-0.135095", "0.0243171"}},
    {"Mitchell",
     KernelMitchell,
     {"0.888889", "0.782118", "0.534722", "0.0555556", "-0.0347222", "0"}},
};

class KernelTable : public ::testing::TestWithParam<KernelRow> {};

TEST_P(KernelTable, ValuesToSixDigitsAndSymmetric) {
  const KernelRow& row = GetParam();
  const float xs[6] = {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 2.5f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(SixDigits(row.kernel(xs[i])), row.values[i]) << row.name << " at " << xs[i];
    // The box keeps 0.5 and drops -0.5, so at that point the two calls would give 1 and 0.
    if (row.kernel != KernelBox) {
      EXPECT_EQ(row.kernel(-xs[i]), row.kernel(xs[i])) << row.name << " at -" << xs[i];
    }
  }
}

// GoogleTest allows only letters, digits and underscores in these names, so a row must say BSpline
// where FilterTable says B-Spline.
INSTANTIATE_TEST_SUITE_P(AllKernels, KernelTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KernelBox, HalfOpenInterval) {
  EXPECT_EQ(KernelBox(0.5f), 1.0f);
  EXPECT_EQ(KernelBox(-0.5f), 0.0f);
  // The nearest single above -0.5, so the open end excludes that one value alone.
  EXPECT_EQ(KernelBox(-0.49999997f), 1.0f);
}

TEST(KernelLanczos3, IsNotZeroAtIntegersAndZeroFromThreeOn) {
  // The sine of a rounded pi misses zero: kRows has -2.30132e-08 at 1.
  EXPECT_NE(KernelLanczos3(1.0f), 0.0f);
  EXPECT_NE(KernelLanczos3(2.0f), 0.0f);
  EXPECT_EQ(KernelLanczos3(3.0f), 0.0f);
  EXPECT_EQ(KernelLanczos3(-3.5f), 0.0f);
  EXPECT_EQ(KernelSinc(0.0f), 1.0f);
}

TEST(FilterTable, OrderNamesAndSupports) {
  const char* names[] = {"Box", "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos3", "Mitchell"};
  const float supports[] = {0.5f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 2.0f};
  for (int i = 0; i < kFilterCount; ++i) {
    EXPECT_EQ(FilterTable[i].name, names[i]);
    EXPECT_EQ(FilterTable[i].support, supports[i]);
  }
  EXPECT_EQ(FilterTable[kDefaultFilterIndex].name, "Lanczos3");
}

}  // namespace
}  // namespace orvane::core
