// The resize job: its plan carried out (scaling, post-filters, canvas), and the report's texts.
#include "job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "fit.h"
#include "gaussian_blur.h"
#include "kernels.h"
#include "messages.h"
#include "picture_limits.h"
#include "resample.h"
#include "resize_plan.h"
#include "subject.h"

namespace orvane::core {
namespace {

using ext = long double;

int RoundToInt(ext value) { return int(std::nearbyint(value)); }

}  // namespace

void CheckScaledSize(long long width, long long height) {
  // Beyond this a run would take gigabytes.
  if (!limits::WithinPictureLimits(width, height))
    throw OutOfMemoryError(msg::PictureTooLarge(width, height));
}

std::string FormatSize(int width, int height) {
  char text[48];
  std::snprintf(text, sizeof text, "(%d,%d)", width, height);
  return text;
}

std::string FormatRatio(double ratio) {
  if (!std::isfinite(ratio)) return std::isnan(ratio) ? "NAN" : (ratio > 0 ? "INF" : "-INF");
  const bool negative = std::signbit(ratio);
  // 18 significant digits: d.ddddddddddddddddde±x
  char sci[64];
  std::snprintf(sci, sizeof sci, "%.17Le", std::fabs(ext(ratio)));
  std::string digits;
  for (const char* p = sci; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
  // Integer and fraction digits of the 18-digit value.
  std::string integer, fraction;
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    integer = "0";
    fraction = std::string(std::size_t(-point), '0') + digits;
  } else if (point >= int(digits.size())) {
    integer = digits + std::string(std::size_t(point) - digits.size(), '0');
  } else {
    integer = digits.substr(0, std::size_t(point));
    fraction = digits.substr(std::size_t(point));
  }
  fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');
  std::string kept = integer + fraction.substr(0, 2);
  if (fraction[2] >= '5') {  // half away from zero on the magnitude
    int i = int(kept.size()) - 1;
    while (i >= 0 && kept[std::size_t(i)] == '9') kept[std::size_t(i--)] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[std::size_t(i)];
    }
  }
  std::string out = kept.substr(0, kept.size() - 2);
  out.erase(0, std::min(out.find_first_not_of('0'), out.size() - 1));
  out += '.';
  out.append(kept, kept.size() - 2, 2);
  if (negative && kept.find_first_not_of('0') != std::string::npos) out.insert(out.begin(), '-');
  return out;
}

int GaugeValue(double ratio) { return RoundToInt(ext(ratio) * 40); }

std::array<ReportRow, 4> ReportRows(const ResizeReport& report) {
  return {{{"Source Size (x,y)", FormatSize(report.source_width, report.source_height)},
           {"Destination Size (x,y)", FormatSize(report.scaled_width, report.scaled_height)},
           {"Canvas Size (x,y)", FormatSize(report.canvas_width, report.canvas_height)},
           {"Scalling Ratio", FormatRatio(report.scale_ratio)}}};
}

std::string ReportText(const ResizeReport& report) {
  std::string text;
  for (const ReportRow& row : ReportRows(report))
    text.append(row.key).append("=") += row.value + "\n";
  return text + "Gauge=" + std::to_string(GaugeValue(report.scale_ratio)) + "\n";
}

void RunResize(const ResizeSettings& settings, const Picture& source, ResultSink& sink) {
  // The loaded pixels are read where they lie; PictureToBitmap's copy would
  // only check the kind, which this does without one.
  if (source.kind == GraphicClass::Icon || source.kind == GraphicClass::Metafile) {
    PictureToBitmap(source);  // throws the kind's error
  }
  static const Bitmap kNone;
  const Bitmap& src = source.kind == GraphicClass::None ? kNone : source.image;
  ResizePlan plan = PlanResize(settings, src.Width(), src.Height());
  if (settings.auto_position) {
    // The subject is looked for where the plan cuts the picture, and the plan made again there.
    ResizeSettings found = settings;
    const SubjectPosition subject = FindSubject(src, plan.scaled_width, plan.scaled_height,
                                                plan.canvas_width, plan.canvas_height);
    found.position_x = subject.x;
    found.position_y = subject.y;
    plan = PlanResize(found, src.Width(), src.Height());
  }
  const FilterEntry& filter = *plan.filter;

  // A picture that covers the canvas, with no post-filter to see past the part kept: only that
  // part is resampled, the same bytes as the whole picture's window.
  const bool covers =
      plan.scaled_width >= plan.canvas_width && plan.scaled_height >= plan.canvas_height;
  if (!plan.picture_is_result && covers && !plan.unscaled && !plan.post.warp && !plan.post.sharp &&
      plan.mode != SizeMode::Fit) {
    Bitmap part = Bitmap::Uninitialized(plan.canvas_width, plan.canvas_height);
    ResampleWindow(src, part, plan.scaled_width, plan.scaled_height, -plan.left, -plan.top,
                   filter.kernel, filter.support);
    sink.ShowReport(plan.report);
    sink.ShowResult(part);
    return;
  }
  // The scaled picture; at a scale of exactly 1 the source itself, not a copy of it, unless a
  // post-filter is to write over it.
  Bitmap scaled;
  bool scaled_is_source = false;
  if (plan.mode == SizeMode::Fit) {
    PlaceFitStrips(src, scaled, plan.canvas_width, plan.canvas_height, filter.kernel,
                   filter.support);
  } else if (plan.unscaled) {
    scaled_is_source = !(plan.post.warp || plan.post.sharp);
    if (!scaled_is_source) scaled = src;
  } else {
    // The resampler writes every pixel.
    scaled = Bitmap::Uninitialized(plan.scaled_width, plan.scaled_height);
    ResampleBitmap(src, scaled, filter.kernel, filter.support);
  }
  RunPostFilters(scaled, plan.post, settings);
  const Bitmap& result = scaled_is_source ? src : scaled;
  sink.ShowReport(plan.report);

  if (plan.picture_is_result) {
    sink.ShowResult(result);
    return;
  }
  // Every pixel of the canvas is written once: the margins in the box
  // colour, the rest by the picture.
  Bitmap canvas = Bitmap::Uninitialized(plan.canvas_width, plan.canvas_height);
  FillAround(canvas, plan.left, plan.top, plan.left + result.Width(), plan.top + result.Height(),
             settings.box_color);
  canvas.Draw(plan.left, plan.top, result);
  if (settings.box_fill == BoxFill::FrostedGlass)
    FillFrostedMargins(canvas, result, plan.left, plan.top);
  sink.ShowResult(canvas);
}

}  // namespace orvane::core
