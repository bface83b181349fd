// Finding the subject: a sharp, saturated object off the middle of a soft, grainy picture is kept
// when the side-cut must lose most of the picture, and a picture with nothing standing out keeps
// its middle.
#include "core/subject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/job.h"
#include "core/resize_plan.h"

namespace orvane::core {
namespace {

// A soft picture: slow gradients of sky and water colours with a little grain, as a blurred
// photograph has.
Bitmap SoftPicture(int w, int h, std::uint32_t seed) {
  Bitmap b(w, h);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> grain(-4, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = 50 + 30 * x / w + grain(random);
      const int g = 110 + 40 * y / h + grain(random);
      const int bl = 150 - 20 * x / w + grain(random);
      b.SetPixel(x, y, RGB(std::uint8_t(r), std::uint8_t(g), std::uint8_t(bl)));
    }
  return b;
}

// A sharp, saturated object: a checker of red and yellow in [left, left + size) x [top, ...).
void PasteObject(Bitmap& b, int left, int top, int size) {
  for (int y = top; y < top + size; ++y)
    for (int x = left; x < left + size; ++x)
      b.SetPixel(x, y, ((x / 5 + y / 5) % 2) ? RGB(220, 30, 20) : RGB(240, 220, 20));
}

TEST(FindSubject, KeepsAnObjectOffTheMiddle) {
  struct Case {
    const char* name;
    int w, h;  // the picture
    int canvas_w, canvas_h;
    int left, top, size;  // the object
  } cases[] = {
      {"landscape to portrait, object at the left", 600, 400, 540, 960, 40, 150, 90},
      {"landscape to portrait, object at the right", 600, 400, 540, 960, 480, 60, 80},
      {"portrait to landscape, object at the top", 400, 600, 1920, 1080, 150, 20, 100},
      {"portrait to landscape, object low", 400, 600, 1920, 1080, 60, 430, 120},
      {"a wide panorama, object near the far right", 1200, 300, 400, 300, 1050, 100, 100},
      // Near the middle: the centred window already holds part of it, so the window that holds
      // all of it holds little more of the whole picture's interest, yet it is the subject.
      {"landscape to portrait, object just left of the middle", 600, 400, 540, 960, 175, 170, 40},
      {"portrait to landscape, object just below the middle", 400, 600, 1920, 1080, 170, 400, 40},
  };
  double kept_sum = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap picture = SoftPicture(c.w, c.h, 5);
    PasteObject(picture, c.left, c.top, c.size);
    ResizeSettings s;
    s.dest_width = c.canvas_w;
    s.dest_height = c.canvas_h;
    s.size_mode = SizeMode::SideCut;
    const ResizePlan centred = PlanResize(s, c.w, c.h);
    const SubjectPosition found =
        FindSubject(picture, centred.scaled_width, centred.scaled_height, c.canvas_w, c.canvas_h);
    s.position_x = found.x;
    s.position_y = found.y;
    const ResizePlan plan = PlanResize(s, c.w, c.h);
    // The part of the object's extent along the cut axis that the kept window holds.
    const bool across = plan.scaled_width > c.canvas_w;
    const double ratio = plan.ratio;
    const double kept_from = -(across ? plan.left : plan.top) / ratio;
    const double kept_to = kept_from + (across ? c.canvas_w : c.canvas_h) / ratio;
    const double from = across ? c.left : c.top;
    const double overlap =
        std::max(0.0, std::min(kept_to, from + c.size) - std::max(kept_from, from));
    kept_sum += overlap / c.size;
    EXPECT_GE(overlap / c.size, 0.75) << "kept " << kept_from << ".." << kept_to;
  }
  EXPECT_GE(kept_sum / std::size(cases), 0.9);
}

TEST(FindSubject, NothingStandingOutKeepsTheMiddle) {
  const Bitmap picture = SoftPicture(600, 400, 9);
  const SubjectPosition found = FindSubject(picture, 960, 640, 540, 640);
  EXPECT_DOUBLE_EQ(found.x, 0.5);
  EXPECT_DOUBLE_EQ(found.y, 0.5);
  // An axis that is not cut stays in the middle whatever the picture holds.
  Bitmap busy = SoftPicture(600, 400, 9);
  PasteObject(busy, 10, 10, 80);
  EXPECT_DOUBLE_EQ(FindSubject(busy, 960, 640, 540, 640).y, 0.5);
  EXPECT_LT(FindSubject(busy, 960, 640, 540, 640).x, 0.2);
}

}  // namespace
}  // namespace orvane::core
