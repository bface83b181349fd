// Planning a resize: every decision and the report come from the sizes alone, before a pixel.
#include "core/resize_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "core/job.h"

namespace orvane::core {
namespace {

// Checks the plan made for a resize from the settings and the source size, with no bitmap
// involved. One table holds jobs that can be planned and compares the mode that runs, the offsets,
// the post-filters and the report text; the other holds jobs that must be refused by an exception.
// This helper builds the settings for both, with Lanczos3 at index 5 and both post-filters off
// unless a row says otherwise.
ResizeSettings Settings(int w, int h, SizeMode mode, int filter = 5, bool warp = false,
                        bool sharp = false) {
  ResizeSettings s;
  s.dest_width = w;
  s.dest_height = h;
  s.size_mode = mode;
  s.filter_index = filter;
  s.warp_on = warp;
  s.sharp_on = sharp;
  return s;
}

TEST(PlanResize, TableOfJobs) {
  struct Case {
    const char* name;
    int source_w, source_h;
    ResizeSettings settings;
    // The mode that runs can differ from the one asked for. In these rows Box goes with scaling by
    // height and SideCut with scaling by width: 400x100 on a 640x360 canvas has ratios 1.6 and
    // 3.6, so asking for Box takes 1.6 and runs as SideCut, while asking for SideCut takes 3.6 and
    // runs as Box.
    SizeMode runs;
    // Half of canvas minus scaled size, negative when the picture is cut: (640 - 540) / 2 = 50 and
    // (640 - 1440) / 2 = -400. An odd difference drops its half toward zero, so (50 - 99) / 2
    // gives -24.
    int left, top;
    // True where the scaled size equals the canvas, and also in the None row, whose 150x100
    // picture differs from its 100x100 canvas.
    bool picture_is_result;
    // What will run, not what was asked for: both need a ratio of at least 1. The test is on the
    // unrounded ratio, so 0.999 turns them off although the report prints 1.00.
    bool warp, sharp;
    // The gauge is 40 times the unrounded ratio, to the nearest integer: 100 / 101 gives 39.6 and
    // so 40, and 16.384 gives 655.36 and so 655.
    const char* report;
  } cases[] = {
      {"box, taller source: margins left and right", 300, 200, Settings(640, 360, SizeMode::Box),
       SizeMode::Box, 50, 0, false, false, false,
       "Source Size (x,y)=(300,200)\nDestination Size (x,y)=(540,360)\nCanvas Size "
       "(x,y)=(640,360)\nScalling Ratio=1.80\nGauge=72\n"},
      {"box, wider source runs as side-cut by width", 400, 100, Settings(640, 360, SizeMode::Box),
       SizeMode::SideCut, 0, 100, false, false, false,
       "Source Size (x,y)=(400,100)\nDestination Size (x,y)=(640,160)\nCanvas Size "
       "(x,y)=(640,360)\nScalling Ratio=1.60\nGauge=64\n"},
      {"side-cut, wider source cuts its sides", 400, 100, Settings(640, 360, SizeMode::SideCut),
       SizeMode::Box, -400, 0, false, false, false,
       "Source Size (x,y)=(400,100)\nDestination Size (x,y)=(1440,360)\nCanvas Size "
       "(x,y)=(640,360)\nScalling Ratio=3.60\nGauge=144\n"},
      {"side-cut, an odd cut truncates toward zero", 101, 100, Settings(100, 50, SizeMode::SideCut),
       SizeMode::SideCut, 0, -24, false, false, false,
       "Source Size (x,y)=(101,100)\nDestination Size (x,y)=(100,99)\nCanvas Size "
       "(x,y)=(100,50)\nScalling Ratio=0.99\nGauge=40\n"},
      {"none scales by height, shown as it is", 300, 200, Settings(100, 100, SizeMode::None),
       SizeMode::None, -25, 0, true, false, false,
       "Source Size (x,y)=(300,200)\nDestination Size (x,y)=(150,100)\nCanvas Size "
       "(x,y)=(100,100)\nScalling Ratio=0.50\nGauge=20\n"},
      {"stretch: the canvas size, the larger ratio", 300, 200,
       Settings(600, 300, SizeMode::Stretch, 5, true, true), SizeMode::None, 0, 0, true, true, true,
       "Source Size (x,y)=(300,200)\nDestination Size (x,y)=(600,300)\nCanvas Size "
       "(x,y)=(600,300)\nScalling Ratio=2.00\nGauge=80\n"},
      {"stretch below 1 keeps the filters for enlargements", 300, 200,
       Settings(150, 150, SizeMode::Stretch, 5, true, true), SizeMode::None, 0, 0, true, false,
       false,
       "Source Size (x,y)=(300,200)\nDestination Size (x,y)=(150,150)\nCanvas Size "
       "(x,y)=(150,150)\nScalling Ratio=0.75\nGauge=30\n"},
      {"fit of the canvas's own shape runs as none", 160, 90, Settings(320, 180, SizeMode::Fit),
       SizeMode::None, 0, 0, true, false, false,
       "Source Size (x,y)=(160,90)\nDestination Size (x,y)=(320,180)\nCanvas Size "
       "(x,y)=(320,180)\nScalling Ratio=2.00\nGauge=80\n"},
      {"fit of another shape: strips at the canvas size, ratio 1", 200, 200,
       Settings(320, 180, SizeMode::Fit), SizeMode::Fit, 0, 0, true, false, false,
       "Source Size (x,y)=(200,200)\nDestination Size (x,y)=(320,180)\nCanvas Size "
       "(x,y)=(320,180)\nScalling Ratio=1.00\nGauge=40\n"},
      {"0.999 still shrinks: no post-filters", 1000, 1000,
       Settings(999, 999, SizeMode::Box, 0, true, true), SizeMode::Box, 0, 0, true, false, false,
       "Source Size (x,y)=(1000,1000)\nDestination Size (x,y)=(999,999)\nCanvas Size "
       "(x,y)=(999,999)\nScalling Ratio=1.00\nGauge=40\n"},
      {"exactly 1 with the post-filters", 640, 360,
       Settings(640, 360, SizeMode::Box, 2, true, false), SizeMode::Box, 0, 0, true, true, false,
       "Source Size (x,y)=(640,360)\nDestination Size (x,y)=(640,360)\nCanvas Size "
       "(x,y)=(640,360)\nScalling Ratio=1.00\nGauge=40\n"},
      {"the largest canvas, 2^28 pixels", 1000, 1000, Settings(16384, 16384, SizeMode::Box),
       SizeMode::Box, 0, 0, true, false, false,
       "Source Size (x,y)=(1000,1000)\nDestination Size (x,y)=(16384,16384)\nCanvas Size "
       "(x,y)=(16384,16384)\nScalling Ratio=16.38\nGauge=655\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResizePlan plan = PlanResize(c.settings, c.source_w, c.source_h);
    EXPECT_EQ(plan.mode, c.runs);
    // Compares addresses, so the plan must point into FilterTable itself and not at a copy of the
    // entry.
    EXPECT_EQ(plan.filter, &FilterTable[std::size_t(c.settings.filter_index)]);
    EXPECT_EQ(plan.left, c.left);
    EXPECT_EQ(plan.top, c.top);
    EXPECT_EQ(plan.picture_is_result, c.picture_is_result);
    EXPECT_EQ(plan.post.warp, c.warp);
    EXPECT_EQ(plan.post.sharp, c.sharp);
    // The scaled size, ratio and gauge are checked only through this text, which must match
    // character for character.
    EXPECT_EQ(ReportText(plan.report), c.report);
  }
}

TEST(PlanResize, RefusesBeforeAnyPixel) {
  struct Case {
    const char* name;
    int source_w, source_h;
    ResizeSettings settings;
    // The texts are the Japanese ones, so these rows need Japanese as the current language. The
    // two size rows pass 2^28 pixels in different ways: 1x300 scaled by 1920 becomes 1920x576000,
    // while the 16385x16384 canvas is itself 16384 pixels over although its picture, 16384x16384,
    // just fits.
    const char* text;  // nullptr: the size limit's own
  } cases[] = {
      {"filter index", 10, 10, Settings(10, 10, SizeMode::Box, 7),
       "リストのインデックスが範囲を超えています (7)"},
      {"empty source", 0, 0, Settings(10, 10, SizeMode::Box), "不正な浮動小数点数演算命令"},
      {"empty destination height", 10, 10, Settings(10, 0, SizeMode::Box),
       "0 による浮動小数点数除算"},
      {"scaled beyond the pixel limit", 1, 300, Settings(1920, 1080, SizeMode::SideCut), nullptr},
      {"a canvas beyond the pixel limit, its picture within", 10, 10,
       Settings(16385, 16384, SizeMode::Box), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      PlanResize(c.settings, c.source_w, c.source_h);
      // Reached only when PlanResize returns without throwing, which is a failure for every row
      // here.
      ADD_FAILURE() << "planned";
    } catch (const OutOfMemoryError&) {
      // A size refusal is recognised by its type alone; a row that expects a text fails if it ends
      // up here.
      EXPECT_EQ(c.text, nullptr);
    } catch (const Error& e) {
      // Must come before the comparison, since comparing a string with a null pointer is
      // undefined. On failure it leaves the whole test, so later rows do not run.
      ASSERT_NE(c.text, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
}

}  // namespace
}  // namespace orvane::core
