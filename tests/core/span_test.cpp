// The span job: against the resize job over one monitor, against crops worked out by hand over
// a layout with a portrait monitor, a bezel and unequal densities, a line drawn across the
// picture measured on the monitors' physical surfaces, and the layouts it must refuse or mend.
#include "core/span.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "core/errors.h"
#include "core/kernels.h"
#include "core/messages.h"
#include "core/resample.h"
#include "core/sharpen.h"
#include "job_support.h"
#include "test_support.h"

namespace orvane::core {
namespace {

using orvane::testing::MakeMonitor;

using orvane::testing::Noise;

Bitmap Crop(const Bitmap& picture, int left, int top, int width, int height) {
  Bitmap out(width, height);
  BitBlt(out, 0, 0, width, height, picture, left, top);
  return out;
}

Bitmap Resampled(const Bitmap& source, int width, int height, int filter_index = 5) {
  Bitmap out(width, height);
  ResampleBitmap(source, out, FilterTable[std::size_t(filter_index)].kernel,
                 FilterTable[std::size_t(filter_index)].support);
  return out;
}

struct OneMonitorCase {
  const char* name;
  int source_w, source_h;
  int monitor_w, monitor_h;
  SpanMode mode;
  BoxFill fill;
  int filter_index;
  bool filters;  // warp and sharpen on, whatever the scale
  friend void PrintTo(const OneMonitorCase& c, std::ostream* os) { *os << c.name; }
};

class SpanOneMonitorTest : public ::testing::TestWithParam<OneMonitorCase> {};

TEST_P(SpanOneMonitorTest, IsTheResizeJobOfThatSizeByteForByte) {
  const OneMonitorCase& c = GetParam();
  const Bitmap source = Noise(c.source_w, c.source_h, 11);
  SpanSettings span;
  span.mode = c.mode;
  span.bezel_mm = 3;
  span.resize.filter_index = c.filter_index;
  span.resize.box_fill = c.fill;
  span.resize.box_color = 0x336699;
  span.resize.warp_on = c.filters;
  span.resize.sharp_on = c.filters;
  span.resize.warp_level = 7;
  span.resize.warp_boost = true;
  span.resize.sharp_level = 7;
  span.resize.only_when_enlarging = !c.filters;
  // Somewhere on a larger desktop, with a physical size of its own: neither may matter.
  const Monitor monitor = MakeMonitor("DP-1", 1920, 300, c.monitor_w, c.monitor_h, 347, 211);

  ResizeSettings job = span.resize;
  job.dest_width = c.monitor_w;
  job.dest_height = c.monitor_h;
  job.size_mode = c.mode == SpanMode::Fill ? SizeMode::SideCut : SizeMode::Box;
  orvane::testing::KeepingSink sink;
  RunResize(job, Picture{GraphicClass::Bitmap, source}, sink);

  const std::vector<Bitmap> parts = SpanPictures(span, source, {monitor});
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_TRUE(parts[0] == sink.result_);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpanOneMonitorTest,
    ::testing::Values(OneMonitorCase{"WiderSourceFilled", 300, 200, 160, 90, SpanMode::Fill,
                                     BoxFill::Color, 5, false},
                      OneMonitorCase{"WiderSourceOnPortraitFilled", 300, 200, 90, 160,
                                     SpanMode::Fill, BoxFill::Color, 5, false},
                      OneMonitorCase{"OddOverflowFilled", 123, 77, 64, 64, SpanMode::Fill,
                                     BoxFill::Color, 6, false},
                      OneMonitorCase{"NarrowerSourceBoxedInColour", 120, 200, 160, 90,
                                     SpanMode::Box, BoxFill::Color, 0, false},
                      OneMonitorCase{"WiderSourceBoxedFrosted", 300, 200, 160, 160, SpanMode::Box,
                                     BoxFill::FrostedGlass, 5, false},
                      OneMonitorCase{"SameSizeCopied", 160, 90, 160, 90, SpanMode::Fill,
                                     BoxFill::Color, 5, false},
                      OneMonitorCase{"EnlargedWithFiltersFilled", 60, 45, 200, 113, SpanMode::Fill,
                                     BoxFill::Color, 5, true},
                      OneMonitorCase{"EnlargedWithFiltersBoxed", 60, 45, 200, 113, SpanMode::Box,
                                     BoxFill::FrostedGlass, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The position, the zoom and the subject found: over one monitor the span places the picture as
// the job does, byte for byte.
TEST(SpanJobTest, OverOneMonitorThePictureFallsWhereTheJobPutsIt) {
  struct Case {
    const char* name;
    int source_w, source_h, monitor_w, monitor_h;
    SpanMode mode;
    BoxFill fill;
    double x, y, zoom;
    bool found;
  } cases[] = {
      {"filled, left edge", 300, 200, 90, 160, SpanMode::Fill, BoxFill::Color, 0, 0.5, 1, false},
      {"filled, 0.3 and zoomed", 300, 200, 160, 90, SpanMode::Fill, BoxFill::Color, 0.3, 0.8, 2.5,
       false},
      {"boxed in colour, top-right", 120, 200, 160, 90, SpanMode::Box, BoxFill::Color, 1, 0, 1,
       false},
      {"boxed frosted, 0.2", 300, 200, 160, 160, SpanMode::Box, BoxFill::FrostedGlass, 0.2, 0.2, 1,
       false},
      {"filled, the subject found", 300, 200, 90, 160, SpanMode::Fill, BoxFill::Color, 0.5, 0.5, 1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap source = Noise(c.source_w, c.source_h, 3);
    SpanSettings span;
    span.mode = c.mode;
    span.resize.box_fill = c.fill;
    span.resize.box_color = 0x336699;
    span.resize.warp_on = false;
    span.resize.sharp_on = false;
    span.resize.position_x = c.x;
    span.resize.position_y = c.y;
    span.resize.zoom = c.zoom;
    span.resize.auto_position = c.found;
    ResizeSettings job = span.resize;
    job.dest_width = c.monitor_w;
    job.dest_height = c.monitor_h;
    job.size_mode = c.mode == SpanMode::Fill ? SizeMode::SideCut : SizeMode::Box;
    orvane::testing::KeepingSink sink;
    RunResize(job, Picture{GraphicClass::Bitmap, source}, sink);
    const std::vector<Bitmap> parts =
        SpanPictures(span, source, {MakeMonitor("DP-1", 0, 0, c.monitor_w, c.monitor_h, 0, 0)});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(parts[0] == sink.result_);
  }
}

struct SplitCase {
  const char* name;
  SpanMode mode;
  BoxFill fill;
  int source_w, source_h;
  bool filters;
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class SpanSplitTest : public ::testing::TestWithParam<SplitCase> {};

// Three monitors of one density side by side, without a bezel, are one monitor cut in three:
// their parts put together are the job of the whole size, with no column shown twice or lost
// at the seams.
TEST_P(SpanSplitTest, MonitorsOfOneDensityShowTheJobOfTheirWholeSizeCutAtTheSeams) {
  const SplitCase& c = GetParam();
  const std::vector<Monitor> layout = {MakeMonitor("A", 0, 0, 101, 90, 101, 90),
                                       MakeMonitor("B", 101, 0, 60, 90, 60, 90),
                                       MakeMonitor("C", 161, 0, 80, 90, 80, 90)};
  const Bitmap source = Noise(c.source_w, c.source_h, 21);
  SpanSettings span;
  span.mode = c.mode;
  span.resize.box_fill = c.fill;
  span.resize.box_color = 0x00FFFF;
  span.resize.warp_on = span.resize.sharp_on = c.filters;
  span.resize.only_when_enlarging = !c.filters;
  ResizeSettings job = span.resize;
  job.dest_width = 241;
  job.dest_height = 90;
  job.size_mode = c.mode == SpanMode::Fill ? SizeMode::SideCut : SizeMode::Box;
  orvane::testing::KeepingSink sink;
  RunResize(job, Picture{GraphicClass::Bitmap, source}, sink);
  const std::vector<Bitmap> parts = SpanPictures(span, source, layout);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    EXPECT_TRUE(parts[i] == Crop(sink.result_, layout[i].x, 0, layout[i].width, 90))
        << layout[i].connector;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpanSplitTest,
    ::testing::Values(
        SplitCase{"FilledOddOverflow", SpanMode::Fill, BoxFill::Color, 100, 51, false},
        SplitCase{"FilledTallSource", SpanMode::Fill, BoxFill::Color, 50, 70, false},
        SplitCase{"BoxedInColour", SpanMode::Box, BoxFill::Color, 50, 33, false},
        SplitCase{"BoxedFrosted", SpanMode::Box, BoxFill::FrostedGlass, 50, 33, false},
        SplitCase{"FilledWithFilters", SpanMode::Fill, BoxFill::Color, 60, 21, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A at (0, 50), 400 x 300 px on 200 x 150 mm (0.5 mm a pixel); B, a portrait monitor at
// (400, 0), 150 x 200 px on 150 x 200 mm (1 mm a pixel); a 10 mm bezel between them.
// Physically A covers [0, 200] x [25, 175] and B [210, 360] x [0, 200]: a 360 x 200 mm span.
const std::vector<Monitor> kTwoDensities = {MakeMonitor("A", 0, 50, 400, 300, 200, 150),
                                            MakeMonitor("B", 400, 0, 150, 200, 150, 200)};

TEST(SpanLayoutTest, PlacesAPortraitMonitorBesideADenserOneAcrossTheBezel) {
  const SpanLayout layout = PlanSpan(kTwoDensities, 10);
  ASSERT_EQ(layout.places.size(), 2u);
  EXPECT_DOUBLE_EQ(double(layout.places[0].left_mm), 0);
  EXPECT_DOUBLE_EQ(double(layout.places[0].top_mm), 25);
  EXPECT_DOUBLE_EQ(double(layout.places[0].mm_per_pixel), 0.5);
  EXPECT_DOUBLE_EQ(double(layout.places[1].left_mm), 210);
  EXPECT_DOUBLE_EQ(double(layout.places[1].top_mm), 0);
  EXPECT_DOUBLE_EQ(double(layout.places[1].mm_per_pixel), 1);
  EXPECT_DOUBLE_EQ(double(layout.width_mm), 360);
  EXPECT_DOUBLE_EQ(double(layout.height_mm), 200);
}

TEST(SpanJobTest, FillCutsEachMonitorsShareAtItsOwnDensity) {
  // A 900 x 400 picture is wider than the span (1.8): it is fitted to the height, 2 source
  // pixels a millimetre, and 90 columns are cut on each side. A sees it at scale 1 (a plain
  // crop at (90, 50)); B at scale 0.5, 450 x 200, from column 255 (= 90/2 + 210). The 20
  // source columns behind the bezel are shown nowhere.
  const Bitmap source = Noise(900, 400, 3);
  const std::vector<SpanWindow> windows =
      SpanWindows(kTwoDensities, PlanSpan(kTwoDensities, 10), 900, 400, SpanMode::Fill);
  EXPECT_EQ(windows[0].scale_ratio, 1);
  EXPECT_EQ(windows[0].left, 90);
  EXPECT_EQ(windows[0].top, 50);
  EXPECT_EQ(windows[1].scale_ratio, 0.5);
  EXPECT_EQ(windows[1].scaled_width, 450);
  EXPECT_EQ(windows[1].scaled_height, 200);
  EXPECT_EQ(windows[1].left, 255);
  EXPECT_EQ(windows[1].top, 0);

  SpanSettings settings;
  settings.bezel_mm = 10;
  settings.resize.warp_on = false;  // it would run on A, whose scale is 1
  const std::vector<Bitmap> parts = SpanPictures(settings, source, kTwoDensities);
  EXPECT_TRUE(parts[0] == Crop(source, 90, 50, 400, 300));
  EXPECT_TRUE(parts[1] == Crop(Resampled(source, 450, 200), 255, 0, 150, 200));
}

TEST(SpanJobTest, BoxShowsTheWholePictureWithMarginsWhereTheSpanIsLeftBare) {
  // Boxed, the picture is fitted to the span's width, 2.5 source pixels a millimetre, 160 mm
  // high and centred: 20 mm bare above and below. A: scale 0.8, 720 x 320, from row 10 and no
  // margin; B: scale 0.4, 360 x 160, from column 210, with 20 rows of margin at each end.
  const Bitmap source = Noise(900, 400, 4);
  SpanSettings settings;
  settings.bezel_mm = 10;
  settings.mode = SpanMode::Box;
  settings.resize.box_fill = BoxFill::Color;
  settings.resize.box_color = 0x0000FF;  // red
  const std::vector<Bitmap> parts = SpanPictures(settings, source, kTwoDensities);
  EXPECT_TRUE(parts[0] == Crop(Resampled(source, 720, 320), 0, 10, 400, 300));
  Bitmap expected(150, 200);
  expected.FillRect({0, 0, 150, 200}, 0x0000FF);
  expected.Draw(0, 20, Crop(Resampled(source, 360, 160), 210, 0, 150, 160));
  EXPECT_TRUE(parts[1] == expected);
}

TEST(SpanJobTest, PostFiltersSeeTheWholePicturesNeighbourhoodAtEveryPartsEdge) {
  // Two monitors side by side, enlarged with both post-filters at full strength: each part is
  // filtered on its own, and must still be the crop of the whole filtered picture.
  const std::vector<Monitor> layout = {MakeMonitor("A", 0, 0, 160, 120, 160, 120),
                                       MakeMonitor("B", 160, 0, 120, 120, 120, 120)};
  const Bitmap source = Noise(70, 30, 12);
  SpanSettings settings;
  settings.resize.warp_level = 7;
  settings.resize.warp_boost = true;
  settings.resize.sharp_on = true;
  settings.resize.sharp_level = 7;
  const std::vector<SpanWindow> windows =
      SpanWindows(layout, PlanSpan(layout, 0), 70, 30, SpanMode::Fill);
  ASSERT_EQ(windows[0].scaled_width, 280);
  ASSERT_EQ(windows[1].left, 160);
  Bitmap whole = Resampled(source, 280, 120);
  Bitmap warped, sharpened;
  WarpSharpBitmap(whole, warped, WarpStrength(7, true), 3, WarpStrength(7, true), -0.6f);
  SharpenBitmap(warped, sharpened, 19, SharpStrength(7), true, false);
  const std::vector<Bitmap> parts = SpanPictures(settings, source, layout);
  EXPECT_TRUE(parts[0] == Crop(sharpened, 0, 0, 160, 120));
  EXPECT_TRUE(parts[1] == Crop(sharpened, 160, 0, 120, 120));
}

// A dark line across the picture, 5 pixels thick.
Bitmap LinePicture(int width, int height, double x0, double y0, double x1, double y1) {
  Bitmap picture(width, height);
  const double length = std::hypot(x1 - x0, y1 - y0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double distance = std::fabs((x - x0) * (y1 - y0) - (y - y0) * (x1 - x0)) / length;
      if (distance < 2.5) picture.SetPixel(x, y, 0);
    }
  }
  return picture;
}

TEST(SpanJobTest, ALineAcrossThePictureStaysStraightOnTheMonitorsPhysicalSurfaces) {
  // Three densities (0.5, 0.8 and 1 mm a pixel), B standing upright, the three at different
  // heights on the desktop, an 8 mm bezel between neighbours.
  const std::vector<Monitor> layout = {MakeMonitor("A", 0, 40, 320, 180, 160, 90),
                                       MakeMonitor("B", 320, 0, 150, 240, 120, 192),
                                       MakeMonitor("C", 470, 60, 200, 150, 200, 150)};
  const Bitmap source = LinePicture(1200, 600, 0, 200, 1199, 400);
  SpanSettings settings;
  settings.bezel_mm = 8;
  const SpanLayout places = PlanSpan(layout, settings.bezel_mm);
  const std::vector<Bitmap> parts = SpanPictures(settings, source, layout);

  // The line's middle in every column of every part, in millimetres on the wall.
  struct Point {
    double x, y, mm_per_pixel;
  };
  std::vector<Point> points;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Bitmap& part = parts[i];
    const SpanPlace& place = places.places[i];
    int found = 0;
    for (int u = 0; u < part.Width(); ++u) {
      double mass = 0, moment = 0;
      for (int v = 0; v < part.Height(); ++v) {
        const double dark = 255 - (part.Pixels(u, v) & 0xFF);
        mass += dark;
        moment += dark * v;
      }
      if (mass < 255) continue;
      const double v = moment / mass;
      if (v < 8 || v > part.Height() - 9) continue;  // the line cut by the part's edge
      const double m = double(place.mm_per_pixel);
      points.push_back(
          {double(place.left_mm) + (u + 0.5) * m, double(place.top_mm) + (v + 0.5) * m, m});
      ++found;
    }
    EXPECT_GT(found, part.Width() / 2) << "the line should cross monitor " << i;
  }
  // The straight line through the points, by least squares.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const Point& p : points) {
    sx += p.x;
    sy += p.y;
    sxx += p.x * p.x;
    sxy += p.x * p.y;
  }
  const double n = double(points.size());
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  const double intercept = (sy - slope * sx) / n;
  double worst = 0;
  for (const Point& p : points) {
    const double off_mm = std::fabs(p.y - (slope * p.x + intercept)) / std::hypot(1, slope);
    worst = std::max(worst, off_mm / p.mm_per_pixel);
  }
  EXPECT_LE(worst, 1.0) << "device pixels off the straight line";
  RecordProperty("worst_device_pixels_off_line", std::to_string(worst));
}

struct BadLayoutCase {
  const char* name;
  std::vector<Monitor> monitors;
  double bezel_mm;
  const char* japanese;
  const char* english;
  friend void PrintTo(const BadLayoutCase& c, std::ostream* os) { *os << c.name; }
};

class SpanBadLayoutTest : public ::testing::TestWithParam<BadLayoutCase> {
 protected:
  void TearDown() override { msg::SetLanguage(msg::Language::Japanese); }
};

TEST_P(SpanBadLayoutTest, IsRefusedWithAClearMessage) {
  const BadLayoutCase& c = GetParam();
  SpanSettings settings;
  settings.bezel_mm = c.bezel_mm;
  const Bitmap source = Noise(40, 30, 1);
  EXPECT_THROW_TEXT(SpanPictures(settings, source, c.monitors), Error, c.japanese);
  msg::SetLanguage(msg::Language::English);
  EXPECT_THROW_TEXT(SpanPictures(settings, source, c.monitors), Error, c.english);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpanBadLayoutTest,
    ::testing::Values(
        BadLayoutCase{"NoMonitor",
                      {},
                      0,
                      "壁紙を広げるモニターがありません",
                      "There is no monitor to spread the picture over"},
        BadLayoutCase{"MonitorWithoutPixels",
                      {MakeMonitor("HDMI-1", 0, 0, 1920, 1080, 0, 0),
                       MakeMonitor("DP-1", 1920, 0, 0, 1080, 0, 0)},
                      0,
                      "モニター DP-1 の大きさ (ピクセル数) が分かりません",
                      "Monitor DP-1 reports no size in pixels"},
        BadLayoutCase{"PartlyOverlapping",
                      {MakeMonitor("HDMI-1", 0, 0, 1920, 1080, 0, 0),
                       MakeMonitor("DP-1", 1000, 500, 1920, 1080, 0, 0)},
                      0,
                      "モニター HDMI-1 と DP-1 がデスクトップの一部で重なっているため、1 枚の画像を"
                      "広げられません",
                      "Monitors HDMI-1 and DP-1 partly cover the same desktop area; one picture "
                      "cannot be spread over them"},
        BadLayoutCase{"NegativeBezel",
                      {MakeMonitor("HDMI-1", 0, 0, 1920, 1080, 0, 0)},
                      -2.5,
                      "ベゼル幅は 0 mm 以上で指定してください (指定値: -2.5)",
                      "The bezel must be 0 mm or more (given: -2.5)"},
        BadLayoutCase{"BezelWiderThanAMonitor",
                      {MakeMonitor("HDMI-1", 0, 0, 1920, 1080, 600, 340),
                       MakeMonitor("eDP-1", 0, 1080, 1920, 1080, 310, 174)},
                      200,
                      "ベゼル幅 200 mm がモニター eDP-1 の短い辺 (174.2 mm) 以上です",
                      "A bezel of 200 mm is not narrower than monitor eDP-1 (174.2 mm on its "
                      "shorter side)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct MendedLayoutCase {
  const char* name;
  std::vector<Monitor> given;
  std::vector<Monitor> same_as;  // the layout whose parts the given one must produce
  std::vector<int> parts_of;     // for each given monitor, the part of `same_as` it gets
  friend void PrintTo(const MendedLayoutCase& c, std::ostream* os) { *os << c.name; }
};

class SpanMendedLayoutTest : public ::testing::TestWithParam<MendedLayoutCase> {};

TEST_P(SpanMendedLayoutTest, GivesThePartsOfTheLayoutItStandsFor) {
  const MendedLayoutCase& c = GetParam();
  SpanSettings settings;
  settings.bezel_mm = 6;
  const Bitmap source = Noise(500, 260, 8);
  const std::vector<Bitmap> got = SpanPictures(settings, source, c.given);
  const std::vector<Bitmap> want = SpanPictures(settings, source, c.same_as);
  ASSERT_EQ(got.size(), c.parts_of.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(got[i] == want[std::size_t(c.parts_of[i])]) << "monitor " << i;
}

const Monitor kLeft = MakeMonitor("L", 0, 0, 200, 150, 100, 75);
const Monitor kRight = MakeMonitor("R", 200, 0, 120, 90, 120, 90);

INSTANTIATE_TEST_SUITE_P(
    Cases, SpanMendedLayoutTest,
    ::testing::Values(
        // A mirror shows what the monitor it copies shows.
        MendedLayoutCase{"Mirrored",
                         {kLeft, kRight, MakeMonitor("L2", 0, 0, 200, 150, 0, 0)},
                         {kLeft, kRight},
                         {0, 1, 0}},
        // A 0 mm report takes the others' density, as does a report whose two sides disagree.
        MendedLayoutCase{"ZeroMillimetres",
                         {kLeft, MakeMonitor("R", 200, 0, 120, 90, 0, 0)},
                         {kLeft, MakeMonitor("R", 200, 0, 120, 90, 60, 45)},
                         {0, 1}},
        MendedLayoutCase{"SidesDisagree",
                         {kLeft, MakeMonitor("R", 200, 0, 120, 90, 600, 45)},
                         {kLeft, MakeMonitor("R", 200, 0, 120, 90, 60, 45)},
                         {0, 1}},
        // A size reported as mounted, for a monitor turned upright.
        MendedLayoutCase{"ReportedUnturned",
                         {kLeft, MakeMonitor("R", 200, 0, 90, 120, 120, 90)},
                         {kLeft, MakeMonitor("R", 200, 0, 90, 120, 90, 120)},
                         {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::core
