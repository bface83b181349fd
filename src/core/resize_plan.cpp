// The resize job's rules. Quotients are formed in extended precision and stored as doubles, and
// the thresholds are compared in extended precision, so that borderline ratios (0.999, exactly
// 1) take the same branch on every machine.
#include "resize_plan.h"

#include <algorithm>
#include <cmath>

#include "errors.h"
#include "messages.h"
#include "sharpen.h"

namespace orvane::core {
namespace {

using ext = long double;

bool DoublesEqual(double a, double b) {
  const ext tolerance = std::max(1e-12L * std::min<ext>(a, b), 1e-12L);
  return std::fabs(ext(a) - ext(b)) <= tolerance;
}

int RoundToInt(ext value) { return int(std::nearbyint(value)); }

}  // namespace

const FilterEntry& FilterAt(int index) {
  if (index < 0 || index >= kFilterCount) throw ListIndexError(msg::ListIndexOutOfBounds(index));
  return FilterTable[std::size_t(index)];
}

double Quotient(long double numerator, long double denominator) {
  if (denominator == 0) {
    if (numerator == 0) throw InvalidOpError(msg::FloatInvalidOp());
    throw ZeroDivideError(msg::FloatZeroDivide());
  }
  return double(numerator / denominator);
}

int PlacePicture(long double canvas, long double picture, double position) {
  // A position typed as a decimal fraction is not one in binary (0.3 is a little less): the
  // product is taken as the whole number it is meant as when it lies within a hair of one.
  const double p = std::clamp(position, 0.0, 1.0);
  const auto part = [p](long double room) { return int(std::floor(p * double(room) + 1e-9)); };
  return picture <= canvas ? part(canvas - picture) : -part(picture - canvas);
}

bool Shrinks(double ratio) { return ext(ratio) <= 0.999L; }

bool IsUnscaled(double ratio) { return std::fabs(ext(ratio) - 1) <= 1e-16L; }

PostFilters PostFiltersFor(const ResizeSettings& settings, bool shrinking) {
  const bool allowed = !(shrinking && settings.only_when_enlarging);
  return {settings.warp_on && allowed, settings.sharp_on && allowed};
}

void RunPostFilters(Bitmap& picture, PostFilters post, const ResizeSettings& settings) {
  // Each filter writes a new picture from one it may retag.
  if (post.warp) {
    const std::int32_t t = WarpStrength(settings.warp_level, settings.warp_boost);
    Bitmap out;
    WarpSharpBitmap(picture, out, t, 3, t, -0.6f);
    picture = std::move(out);
  }
  if (post.sharp) {
    Bitmap out;
    SharpenBitmap(picture, out, 19, SharpStrength(settings.sharp_level), true, false);
    picture = std::move(out);
  }
}

void FillAround(Bitmap& canvas, int left, int top, int right, int bottom, Color color) {
  const int w = canvas.Width();
  const int h = canvas.Height();
  left = std::clamp(left, 0, w);
  right = std::clamp(right, left, w);
  top = std::clamp(top, 0, h);
  bottom = std::clamp(bottom, top, h);
  canvas.FillRect({0, 0, w, top}, color);
  canvas.FillRect({0, bottom, w, h}, color);
  canvas.FillRect({0, top, left, bottom}, color);
  canvas.FillRect({right, top, w, bottom}, color);
}

ResizePlan PlanResize(const ResizeSettings& settings, int width, int height) {
  ResizePlan plan;
  plan.filter = &FilterAt(settings.filter_index);
  const int dest_w = settings.dest_width;
  const int dest_h = settings.dest_height;
  // The canvas is made whatever the picture: it must be a picture the job may make, even when
  // the settings come from elsewhere than the checked size boxes and options.
  CheckScaledSize(dest_w, dest_h);
  const double source_aspect = Quotient(width, height);
  const double dest_aspect = Quotient(dest_w, dest_h);

  SizeMode mode = settings.size_mode;
  if (source_aspect > dest_aspect) {
    // A relatively wider source: "box" must still show the whole picture and "side cut" still
    // fill the canvas, so the two trade places.
    if (mode == SizeMode::Box) {
      mode = SizeMode::SideCut;
    } else if (mode == SizeMode::SideCut) {
      mode = SizeMode::Box;
    }
  }
  if (mode == SizeMode::Fit && DoublesEqual(source_aspect, dest_aspect)) mode = SizeMode::None;

  bool shrinking = false;
  switch (mode) {
    case SizeMode::None:
    case SizeMode::Box:
    case SizeMode::SideCut:
      plan.ratio = mode == SizeMode::SideCut ? Quotient(dest_w, width) : Quotient(dest_h, height);
      if (settings.size_mode == SizeMode::SideCut && settings.zoom != 1)
        plan.ratio = double(ext(plan.ratio) * std::clamp(settings.zoom, kMinZoom, kMaxZoom));
      shrinking = Shrinks(plan.ratio);
      plan.scaled_width = RoundToInt(ext(width) * plan.ratio);
      plan.scaled_height = RoundToInt(ext(height) * plan.ratio);
      CheckScaledSize(plan.scaled_width, plan.scaled_height);
      plan.unscaled = IsUnscaled(plan.ratio);
      break;
    case SizeMode::Stretch:
      plan.ratio = std::max(Quotient(dest_w, width), Quotient(dest_h, height));
      shrinking = plan.ratio < 1;
      plan.scaled_width = dest_w;
      plan.scaled_height = dest_h;
      mode = SizeMode::None;
      break;
    case SizeMode::Fit:
      plan.ratio = 1;
      plan.scaled_width = dest_w;
      plan.scaled_height = dest_h;
      break;
  }
  plan.mode = mode;
  plan.post = PostFiltersFor(settings, shrinking);
  plan.canvas_width = dest_w;
  plan.canvas_height = dest_h;
  if (mode == SizeMode::Box || mode == SizeMode::SideCut) {
    plan.left = PlacePicture(dest_w, plan.scaled_width, settings.position_x);
    plan.top = PlacePicture(dest_h, plan.scaled_height, settings.position_y);
  } else {
    plan.left = (dest_w - plan.scaled_width) / 2;
    plan.top = (dest_h - plan.scaled_height) / 2;
  }
  // A picture that is the canvas already (no margin, nothing cut) is shown as it is.
  plan.picture_is_result =
      mode == SizeMode::None || (plan.left == 0 && plan.top == 0 && plan.scaled_width == dest_w &&
                                 plan.scaled_height == dest_h);

  ResizeReport& report = plan.report;
  report.source_width = width;
  report.source_height = height;
  report.scaled_width = plan.scaled_width;
  report.scaled_height = plan.scaled_height;
  report.canvas_width = dest_w;
  report.canvas_height = dest_h;
  report.scale_ratio = plan.ratio;
  return plan;
}

}  // namespace orvane::core
