// The resize job end to end: mode adjustment, ratios and rounding, canvas
// placement, filters, the report's texts and the errors' timing.
#include "core/job.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/errors.h"
#include "core/fit.h"
#include "core/kernels.h"
#include "core/resample.h"
#include "core/sharpen.h"
#include "test_support.h"

namespace orvane::core {
namespace {

using orvane::testing::Gradient;
using orvane::testing::Noise;
using orvane::testing::Solid;

// Holds the job to one report followed by one result, and keeps copies of both for the tests. An
// empty optional means that the call never came, which is what the error tests rely on.
class RecordingSink : public ResultSink {
 public:
  void ShowReport(const ResizeReport& report) override {
    EXPECT_FALSE(result_.has_value()) << "report must come before the result";
    EXPECT_FALSE(report_.has_value()) << "report shown twice";
    report_ = report;
  }
  void ShowResult(const Bitmap& result) override {
    EXPECT_TRUE(report_.has_value()) << "result before the report";
    EXPECT_FALSE(result_.has_value()) << "result shown twice";
    result_ = result;
  }
  std::optional<ResizeReport> report_;
  std::optional<Bitmap> result_;
};

Picture Pic(Bitmap b, GraphicClass kind = GraphicClass::Bitmap) {
  Picture p;
  p.kind = kind;
  p.image = std::move(b);
  return p;
}

// Plain settings: no post-filters unless a test asks for them.
ResizeSettings Plain(int w, int h, SizeMode mode, BoxFill fill = BoxFill::Color) {
  ResizeSettings s;
  s.dest_width = w;
  s.dest_height = h;
  s.size_mode = mode;
  s.box_fill = fill;
  // Fuchsia serves as a marker: a margin pixel can be told from the test pictures, and the frosted
  // tests can check that none of it is left.
  s.box_color = kFuchsia;
  s.warp_on = false;
  s.sharp_on = false;
  return s;
}

// The reference picture: the resampler called directly with the same filter table entry, so the
// job's output can be compared pixel for pixel without fixed image data.
Bitmap Scaled(const Bitmap& src, int w, int h, int filter = kDefaultFilterIndex) {
  Bitmap copy = src, out(w, h);
  ResampleBitmap(copy, out, FilterTable[filter].kernel, FilterTable[filter].support);
  return out;
}

// The range is half-open: x1 itself is not checked, and an empty range counts as a match.
bool ColumnsAre(const Bitmap& b, int x0, int x1, Color c) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = x0; x < x1; ++x)
      if (b.Pixels(x, y) != c) return false;
  return true;
}

// The canvas holds `scaled` drawn at (x, y); everything else is `margin`.
void ExpectPlaced(const Bitmap& canvas, const Bitmap& scaled, int x, int y, Color margin) {
  for (int cy = 0; cy < canvas.Height(); ++cy) {
    for (int cx = 0; cx < canvas.Width(); ++cx) {
      // Goes from canvas to picture coordinates. With y = -18, canvas row 0 shows picture row 18;
      // with y = 12, canvas rows 0 to 11 give a negative sy and must be margin.
      const int sx = cx - x, sy = cy - y;
      const bool inside = sx >= 0 && sy >= 0 && sx < scaled.Width() && sy < scaled.Height();
      const Color want = inside ? scaled.Pixels(sx, sy) : margin;
      // ASSERT leaves this helper at the first wrong pixel, which avoids one failure message per
      // pixel. The calling test goes on.
      ASSERT_EQ(canvas.Pixels(cx, cy), want) << "at " << cx << "," << cy;
    }
  }
}

TEST(RunResize, BoxWithColourMargins) {
  const Bitmap src = Gradient(800, 600);
  RecordingSink sink;
  // The smaller of 1920 / 800 = 2.4 and 1080 / 600 = 1.8 wins, giving 1440 x 1080. The spare 480
  // columns are halved, so the picture covers columns 240 to 1679.
  RunResize(Plain(1920, 1080, SizeMode::Box), Pic(src), sink);
  ASSERT_TRUE(sink.report_ && sink.result_);
  EXPECT_EQ(sink.report_->scale_ratio, 1.8);
  EXPECT_EQ(sink.report_->scaled_width, 1440);
  EXPECT_EQ(sink.report_->scaled_height, 1080);
  EXPECT_EQ(FormatRatio(sink.report_->scale_ratio), "1.80");
  EXPECT_EQ(GaugeValue(sink.report_->scale_ratio), 72);
  EXPECT_TRUE(ColumnsAre(*sink.result_, 0, 240, kFuchsia));
  EXPECT_TRUE(ColumnsAre(*sink.result_, 1680, 1920, kFuchsia));
  EXPECT_NE(sink.result_->Pixels(240, 0), kFuchsia);
  EXPECT_NE(sink.result_->Pixels(1679, 1079), kFuchsia);
}

// Offsets are half the difference between canvas and scaled size, cut toward zero. For "portrait",
// 192 * 192 / 108 = 341.3 becomes 341 rows, and (108 - 341) / 2 = -116.5 becomes -116. For
// "overflow", -2.5 becomes -2, which is why the odd row is lost at the bottom.
TEST(RunResize, PlacementAcrossModes) {
  struct Case {
    const char* name;
    int sw, sh, dw, dh;
    SizeMode mode;
    double ratio;
    int scaled_w, scaled_h, x, y;
    bool canvas;
  } cases[] = {
      // Side cut: 2.4, rows 18 .. 125 of the scaled picture shown.
      {"sidecut", 80, 60, 192, 108, SizeMode::SideCut, 192.0 / 80, 192, 144, 0, -18, true},
      // Portrait into landscape side cut: no swap, fills the width.
      {"portrait", 108, 192, 192, 108, SizeMode::SideCut, 192.0 / 108, 192, 341, 0, -116, true},
      // A relatively wider source swaps box for side cut: margins above and below.
      {"swap", 192, 108, 128, 96, SizeMode::Box, 128.0 / 192, 128, 72, 0, 12, true},
      // Five rows too many: two cut at the top, three at the bottom.
      {"overflow", 100, 105, 100, 100, SizeMode::SideCut, 1.0, 100, 105, 0, -2, true},
      // None: the scaled picture itself, whatever the canvas.
      {"none", 80, 60, 192, 108, SizeMode::None, 1.8, 144, 108, 0, 0, false},
      // Fit with equal aspects acts as none.
      {"fit-equal", 64, 36, 192, 108, SizeMode::Fit, 3.0, 192, 108, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap src = Noise(c.sw, c.sh, 4);
    RecordingSink sink;
    RunResize(Plain(c.dw, c.dh, c.mode), Pic(src), sink);
    ASSERT_TRUE(sink.report_ && sink.result_);
    EXPECT_EQ(sink.report_->scale_ratio, c.ratio);
    EXPECT_EQ(sink.report_->scaled_width, c.scaled_w);
    EXPECT_EQ(sink.report_->scaled_height, c.scaled_h);
    // The report carries the requested canvas size even where no canvas is built: "none" reports
    // 192 x 108 while its result is 144 x 108.
    EXPECT_EQ(sink.report_->canvas_width, c.dw);
    EXPECT_EQ(sink.report_->canvas_height, c.dh);
    // At ratio 1 the job copies the pixels, so the source itself is the reference; a resampled one
    // could differ with some filters.
    const Bitmap scaled = c.ratio == 1.0 ? src : Scaled(src, c.scaled_w, c.scaled_h);
    if (c.canvas) {
      ASSERT_EQ(sink.result_->Width(), c.dw);
      ExpectPlaced(*sink.result_, scaled, c.x, c.y, kFuchsia);
    } else {
      EXPECT_EQ(*sink.result_, scaled);
    }
  }
}

TEST(RunResize, RatioOneCopiesWithoutKernelButStretchResamples) {
  const Bitmap src = Noise(40, 30, 8);
  ResizeSettings s = Plain(40, 30, SizeMode::Box);
  s.filter_index = 3;  // Bell would soften the picture
  RecordingSink copy;
  RunResize(s, Pic(src), copy);
  EXPECT_EQ(*copy.result_, src);

  // Same size and same filter, but stretching runs the kernel even at 1:1, so the result must
  // match the resampled picture and differ from the source.
  s.size_mode = SizeMode::Stretch;
  RecordingSink stretched;
  RunResize(s, Pic(src), stretched);
  EXPECT_EQ(*stretched.result_, Scaled(src, 40, 30, 3));
  EXPECT_NE(*stretched.result_, src);
}

TEST(RunResize, EnlargementRuleAndFilterOrder) {
  const Bitmap src = Gradient(60, 40);
  auto run = [&](ResizeSettings s) {
    RecordingSink sink;
    RunResize(s, Pic(src), sink);
    return *sink.result_;
  };
  ResizeSettings s = Plain(30, 20, SizeMode::Stretch);
  s.warp_on = s.sharp_on = true;
  // Reduced with the limit on: no filters at all.
  EXPECT_EQ(run(s), Scaled(src, 30, 20));
  // Same size: 1 > 0.999, the filters run: warp first, sharpen its output.
  s = Plain(60, 40, SizeMode::Box);
  // The settings were replaced by a fresh Plain, which switches both filters off, so they have to
  // be switched on again.
  s.warp_on = s.sharp_on = true;
  s.warp_level = 7;
  s.warp_boost = true;
  s.sharp_level = 3;
  Bitmap expected = src, warped, sharpened;
  // Level 7 with boost is expected to reach the filter as 448, and sharpen level 3 as 90.
  // Sharpening reads the warped picture, so running the two in the other order would not give this
  // reference.
  WarpSharpBitmap(expected, warped, 448, 3, 448, -0.6f);
  SharpenBitmap(warped, sharpened, 19, 90, true, false);
  EXPECT_EQ(run(s), sharpened);
  EXPECT_EQ(WarpStrength(1, false), 32);
  EXPECT_EQ(SharpStrength(3), 90);
}

TEST(RunResize, FitBuildsStripsAndFallsBackToWhite) {
  RecordingSink sink;
  RunResize(Plain(300, 200, SizeMode::Fit), Pic(Noise(100, 100, 2)), sink);
  // The fit mode reports a ratio of 1 although the picture is widened from 100 to 300 columns.
  EXPECT_EQ(sink.report_->scale_ratio, 1.0);
  EXPECT_EQ(sink.result_->Width(), 300);
  EXPECT_EQ(sink.result_->Height(), 200);

  RecordingSink white;
  // The aspects differ (16:9 against 16:10), so the fit really runs, and a width of 4096 has no
  // solution for 1920. The source is black so that any of its pixels left on the canvas would
  // stand out against the white of a new bitmap.
  RunResize(Plain(1920, 1200, SizeMode::Fit), Pic(Solid(4096, 2304, 0, 0, 0)), white);
  EXPECT_EQ(FormatRatio(white.report_->scale_ratio), "1.00");
  EXPECT_EQ(white.report_->scaled_width, 1920);
  EXPECT_EQ(*white.result_, Bitmap(1920, 1200));
}

TEST(RunResize, FrostedMarginsLeaveNoBoxColour) {
  RecordingSink sink;
  RunResize(Plain(192, 108, SizeMode::Box, BoxFill::FrostedGlass), Pic(Gradient(80, 60)), sink);
  EXPECT_FALSE(ColumnsAre(*sink.result_, 0, 1, kFuchsia));
  // At ratio 1.8 the picture is 144 wide, leaving margins in columns 0 to 23 and 168 to 191. The
  // samples include the outer and inner edges of both.
  for (int y = 0; y < 108; ++y)
    for (int x : {0, 10, 23, 168, 191}) ASSERT_NE(sink.result_->Pixels(x, y), kFuchsia);
}

TEST(RunResize, SystemBoxColourIsResolved) {
  ResetSystemColors();
  ResizeSettings s = Plain(40, 20, SizeMode::Box);
  // The 20 x 20 picture keeps its size on the 40 x 20 canvas, so pixel (0, 0) lies in the left
  // margin and shows the box colour after its lookup in the system table.
  s.box_color = kSysBtnFace;
  RecordingSink sink;
  RunResize(s, Pic(Noise(20, 20, 1)), sink);
  EXPECT_EQ(sink.result_->Pixels(0, 0), RGB(240, 240, 240));
}

// The "too large" case scales by 1920 to fill the width, which asks for 1920 x 576000 pixels, over
// 3 GB at three bytes each.
TEST(RunResizeErrors, NothingReachesTheSink) {
  struct Case {
    const char* name;
    Picture picture;
    ResizeSettings settings;
    const char* text;  // nullptr: any error
  } cases[] = {
      {"no picture", Picture{}, Plain(100, 100, SizeMode::Box), "不正な浮動小数点数演算命令"},
      {"icon", Pic(Noise(2, 2, 1), GraphicClass::Icon), Plain(100, 100, SizeMode::Box),
       "TIcon を TBitmap に代入することはできません"},
      {"metafile", Pic(Noise(2, 2, 1), GraphicClass::Metafile), Plain(100, 100, SizeMode::Box),
       "TMetafile を TBitmap に代入することはできません"},
      {"resampler", Pic(Noise(1, 1000, 1)), Plain(1, 1, SizeMode::None),
       "0 による浮動小数点数除算"},
      {"too large", Pic(Noise(1, 300, 1)), Plain(1920, 1080, SizeMode::SideCut), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    // Caught by hand, because the text has to be compared and the sink inspected afterwards. An
    // exception of another type is not caught here and fails the test.
    try {
      RunResize(c.settings, c.picture, sink);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      if (c.text) {
        EXPECT_EQ(std::string(e.what()), c.text);
      }
    }
    // The report must not be sent before the work that can fail is done, so even an error raised
    // while scaling leaves both empty.
    EXPECT_FALSE(sink.report_.has_value());
    EXPECT_FALSE(sink.result_.has_value());
  }
}

TEST(ReportTexts, RatioAndGauge) {
  struct Case {
    double ratio;
    const char* text;
    int gauge;
  } cases[] = {
      {1.8, "1.80", 72},           {2.4, "2.40", 96},           {2.5, "2.50", 100},
      {0.0625, "0.06", 2},         {0.1875, "0.19", 8},         {0.125, "0.13", 5},
      {1024.0 / 1920, "0.53", 21}, {1.0, "1.00", 40},           {0.995, "0.99", 40},
      {99.999, "100.00", 4000},    {1920.0 / 1080, "1.78", 71},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatRatio(c.ratio), c.text) << c.ratio;
    // The gauge is the ratio times 40, with halves going to the even number: 0.0625 gives 2.5 and
    // reads 2, 0.1875 gives 7.5 and reads 8. The text rounds differently: the exact tie 0.125 goes
    // up to 0.13, while 0.995 is stored slightly below its decimal value and becomes 0.99.
    EXPECT_EQ(GaugeValue(c.ratio), c.gauge) << c.ratio;
  }
  EXPECT_EQ(FormatSize(800, 600), "(800,600)");
}

}  // namespace
}  // namespace orvane::core
