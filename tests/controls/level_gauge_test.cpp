// Pixel checks of the level gauge on the main window's 25 x 72 size, its
// peak marker and the timer that drops it.
#include "controls/level_gauge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>

namespace orvane::controls {
namespace {

constexpr int kW = 25;
constexpr int kH = 72;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kLime = 0xFF00FF00;

// Zones 80 and 60 on 72 rows: A is rows 0-13, B 14-28, C 29-71.
QRgb ZoneOfRow(int y) { return y <= 13 ? kRed : y <= 28 ? kYellow : kLime; }

// The gauge as described in words: black, the bar's rows barTop .. 71 in
// their zone colour with black top and bottom rows, black left, top and
// right edges, and a peak row (or -1) in its zone colour. barTop = 72 means
// no bar.
QImage ExpectedGauge(int barTop, int peakRow) {
  QImage image(kW, kH, QImage::Format_RGB32);
  image.fill(kBlack);
  for (int y = 0; y < kH; ++y) {
    const bool inBar = y > barTop && y < kH - 1;
    if (!inBar && y != peakRow) continue;
    for (int x = 1; x < kW - 1; ++x) image.setPixel(x, y, ZoneOfRow(y));
  }
  for (int x = 0; x < kW; ++x) image.setPixel(x, 0, kBlack);
  return image;
}

class GaugeTest : public ::testing::Test {
 protected:
  void SetUp() override { gauge.resize(kW, kH); }
  LevelGauge gauge;
};

TEST_F(GaugeTest, ZoneRows) {
  gauge.setPeakHold(false);
  gauge.setProgress(100);
  const QImage image = gauge.renderToImage();
  EXPECT_EQ(image.pixel(12, 1), kRed);
  EXPECT_EQ(image.pixel(12, 13), kRed);
  EXPECT_EQ(image.pixel(12, 14), kYellow);
  EXPECT_EQ(image.pixel(12, 28), kYellow);
  EXPECT_EQ(image.pixel(12, 29), kLime);
  EXPECT_EQ(image.pixel(12, 70), kLime);
  EXPECT_EQ(image.pixel(12, 71), kBlack);  // the bar's outline
  EXPECT_EQ(image.pixel(12, 0), kBlack);   // the frame
  EXPECT_EQ(image.pixel(0, 40), kBlack);
  EXPECT_EQ(image.pixel(24, 40), kBlack);
}

struct LevelCase {
  const char* name;
  int minValue, maxValue, progress;
  int barTop;
};

class GaugeLevelTest : public GaugeTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(GaugeLevelTest, Picture) {
  const LevelCase& c = GetParam();
  gauge.setPeakHold(false);
  gauge.setMinValue(c.minValue);
  gauge.setMaxValue(c.maxValue);
  gauge.setProgress(c.progress);
  EXPECT_EQ(gauge.renderToImage(), ExpectedGauge(c.barTop, -1));
}

INSTANTIATE_TEST_SUITE_P(Levels, GaugeLevelTest,
                         ::testing::Values(LevelCase{"Empty", 0, 100, 0, kH},
                                           // 0.72 rounds to 1: one row, all outline.
                                           LevelCase{"OneRow", 0, 100, 1, 71},
                                           // 28.8 rounds to 29: rows 43-71.
                                           LevelCase{"Forty", 0, 100, 40, 43},
                                           LevelCase{"Full", 0, 100, 100, 0},
                                           // 86 rows, clipped: looks like a full bar.
                                           LevelCase{"Over", 0, 100, 120, -1},
                                           LevelCase{"BelowMinValue", 10, 100, 5, kH},
                                           LevelCase{"NegativeRange", -100, 100, 0, 36},
                                           // An empty range shows an empty gauge.
                                           LevelCase{"MaxEqualsMin", 50, 50, 70, kH}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GaugeTest, LevelToYRoundsHalvesToEven) {
  EXPECT_EQ(gauge.levelToY(61.2), 11);
  EXPECT_EQ(gauge.levelToY(0.5), 72);  // 71.5
  EXPECT_EQ(gauge.levelToY(1.5), 70);  // 70.5
  EXPECT_EQ(gauge.levelToY(-3.0), 75);
}

TEST_F(GaugeTest, HiddenZoneWhenBoundariesCross) {
  gauge.setPeakHold(false);
  gauge.setZoneAB(50);
  gauge.setZoneBC(90);  // C from row 72 - 65 = 7: zone B never shows
  gauge.setProgress(100);
  const QImage image = gauge.renderToImage();
  EXPECT_EQ(image.pixel(12, 6), kRed);
  EXPECT_EQ(image.pixel(12, 7), kLime);
  EXPECT_EQ(image.pixel(12, 40), kLime);
}

TEST_F(GaugeTest, PeakMarkerHeldForItsTicks) {
  ASSERT_TRUE(gauge.peakHold());
  gauge.setProgress(85);
  gauge.renderToImage();
  EXPECT_DOUBLE_EQ(gauge.peakValue(), 85.0);
  gauge.setProgress(30);  // 21.6 rows round to 22: the bar starts at row 50
  // 72 - 61.2 = 10.8: the marker is on row 11, in zone A colour.
  EXPECT_EQ(gauge.renderToImage(), ExpectedGauge(50, 11));

  for (int i = 0; i < 999; ++i) gauge.peakTimerTick();
  EXPECT_EQ(gauge.peakTicks(), 999u);
  EXPECT_EQ(gauge.renderToImage(), ExpectedGauge(50, 11));
  gauge.peakTimerTick();
  EXPECT_EQ(gauge.peakValue(), 0.0);
  EXPECT_EQ(gauge.peakTicks(), 0u);
  EXPECT_EQ(gauge.renderToImage(), ExpectedGauge(50, -1));
}

TEST_F(GaugeTest, PeakCaptureRules) {
  gauge.setProgress(79);
  gauge.renderToImage();
  EXPECT_EQ(gauge.peakValue(), 0.0);  // below the threshold
  gauge.setProgress(80);
  gauge.renderToImage();
  EXPECT_DOUBLE_EQ(gauge.peakValue(), 80.0);

  for (int i = 0; i < 5; ++i) gauge.peakTimerTick();
  gauge.setProgress(95);
  gauge.renderToImage();
  EXPECT_DOUBLE_EQ(gauge.peakValue(), 95.0);  // raised, count restarted
  EXPECT_EQ(gauge.peakTicks(), 0u);

  for (int i = 0; i < 5; ++i) gauge.peakTimerTick();
  gauge.setProgress(90);
  gauge.renderToImage();
  EXPECT_DOUBLE_EQ(gauge.peakValue(), 95.0);  // a lower level keeps the peak
  EXPECT_EQ(gauge.peakTicks(), 5u);
}

TEST_F(GaugeTest, PeakHoldOffHidesTheMarkerButTheCountRuns) {
  gauge.setPeakHoldTime(10);
  gauge.setProgress(85);
  gauge.renderToImage();
  gauge.setPeakHold(false);
  gauge.setProgress(30);
  EXPECT_EQ(gauge.renderToImage(), ExpectedGauge(50, -1));
  EXPECT_DOUBLE_EQ(gauge.peakValue(), 85.0);
  for (int i = 0; i < 10; ++i) gauge.peakTimerTick();
  EXPECT_EQ(gauge.peakValue(), 0.0);
}

TEST_F(GaugeTest, PeakTimerRunsOnlyWhileAPeakIsHeld) {
  const QTimer& timer = gauge.peakTimer();
  EXPECT_FALSE(timer.isActive());  // nothing held: an idle gauge sleeps
  gauge.setProgress(50);
  gauge.renderToImage();
  EXPECT_FALSE(timer.isActive());  // below the threshold nothing is captured
  gauge.setPeakHoldTime(20);
  gauge.setProgress(90);
  gauge.renderToImage();
  ASSERT_GT(gauge.peakValue(), 0.0);
  EXPECT_TRUE(timer.isActive());
  // The event loop drops the peak, and the timer stops with it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return gauge.peakValue() == 0.0; }, 5000));
  EXPECT_FALSE(timer.isActive());
  // Without peak hold nothing is captured, so nothing wakes the timer.
  gauge.setPeakHold(false);
  gauge.setProgress(95);
  gauge.renderToImage();
  EXPECT_FALSE(timer.isActive());
}

// Whatever the gauge keeps between paints, a picture shows the state and size of its moment.
TEST_F(GaugeTest, EachPictureShowsTheCurrentStateAndSize) {
  gauge.setPeakHold(false);
  gauge.setProgress(50);
  const QImage first = gauge.renderToImage();
  gauge.setProgress(60);
  const QImage second = gauge.renderToImage();
  EXPECT_NE(first, second);
  gauge.setProgress(50);
  EXPECT_EQ(gauge.renderToImage(), first);
  gauge.resize(10, 20);
  const QImage small = gauge.renderToImage();
  EXPECT_EQ(small.size(), QSize(10, 20));
  gauge.resize(first.size());
  EXPECT_EQ(gauge.renderToImage(), first);
}

TEST_F(GaugeTest, ShownGaugePaintsTheSamePicture) {
  gauge.setPeakHold(false);
  gauge.setProgress(70);
  gauge.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
  EXPECT_TRUE(gauge.testAttribute(Qt::WA_OpaquePaintEvent));
  const QImage painted = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(painted, gauge.renderToImage());
}

}  // namespace
}  // namespace orvane::controls
