// The resize job: mode adjustment, scaling, post-filters, report, canvas.
// Quotients are formed in extended precision and stored as doubles, and the
// thresholds are compared in extended precision, so that borderline ratios
// (0.999, exactly 1) take the same branch on every machine.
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
#include "resample.h"
#include "sharpen.h"

namespace orvane::core {
namespace {

using ext = long double;

// Integer quotient as the run time computes it: 0 / 0 is an invalid
// operation, x / 0 a division by zero.
double Quotient(int numerator, int denominator) {
  if (denominator == 0) {
    if (numerator == 0) throw InvalidOpError(msg::FloatInvalidOp());
    throw ZeroDivideError(msg::FloatZeroDivide());
  }
  return double(ext(numerator) / ext(denominator));
}

bool DoublesEqual(double a, double b) {
  const ext tolerance = std::max(1e-12L * std::min<ext>(a, b), 1e-12L);
  return std::fabs(ext(a) - ext(b)) <= tolerance;
}

int RoundToInt(ext value) { return int(std::nearbyint(value)); }

}  // namespace

void CheckScaledSize(long long width, long long height) {
  // Largest scaled picture we allocate: beyond this a run would take gigabytes.
  constexpr long long kMaxScaledPixels = 1LL << 28;
  constexpr int kMaxScaledSide = 65535;
  if (width > kMaxScaledSide || height > kMaxScaledSide || width * height > kMaxScaledPixels) {
    throw OutOfMemoryError(msg::PictureTooLarge(width, height));
  }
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

namespace {

// Fills the canvas outside the rectangle [left, right) x [top, bottom) with
// `color`: the part a drawn picture does not cover.
void FillAround(Bitmap& canvas, int left, int top, int right, int bottom, Color color) {
  const int w = canvas.Width();
  const int h = canvas.Height();
  if (left >= right || top >= bottom) {
    canvas.FillRect({0, 0, w, h}, color);
    return;
  }
  canvas.FillRect({0, 0, w, top}, color);
  canvas.FillRect({0, bottom, w, h}, color);
  canvas.FillRect({0, top, left, bottom}, color);
  canvas.FillRect({right, top, w, bottom}, color);
}

}  // namespace

void RunResize(const ResizeSettings& settings, const Picture& source, ResultSink& sink) {
  // The loaded pixels are read where they lie; PictureToBitmap's copy would
  // only check the kind, which this does without one.
  if (source.kind == GraphicClass::Icon || source.kind == GraphicClass::Metafile) {
    PictureToBitmap(source);  // throws the kind's error
  }
  static const Bitmap kNone;
  const Bitmap& src = source.kind == GraphicClass::None ? kNone : source.image;
  if (settings.filter_index < 0 || settings.filter_index >= kFilterCount) {
    throw ListIndexError(msg::ListIndexOutOfBounds(settings.filter_index));
  }
  const FilterEntry& filter = FilterTable[std::size_t(settings.filter_index)];
  const int dest_w = settings.dest_width;
  const int dest_h = settings.dest_height;
  const int w = src.Width();
  const int h = src.Height();

  const double source_aspect = Quotient(w, h);
  const double dest_aspect = Quotient(dest_w, dest_h);

  SizeMode mode = settings.size_mode;
  if (source_aspect > dest_aspect) {
    // A relatively wider source: "box" must still show the whole picture and
    // "side cut" still fill the canvas, so the two trade places.
    if (mode == SizeMode::Box) {
      mode = SizeMode::SideCut;
    } else if (mode == SizeMode::SideCut) {
      mode = SizeMode::Box;
    }
  }
  if (mode == SizeMode::Fit && DoublesEqual(source_aspect, dest_aspect)) mode = SizeMode::None;

  bool warp_on = settings.warp_on;
  bool sharp_on = settings.sharp_on;
  auto apply_enlargement_rule = [&] {
    warp_on = warp_on && !settings.only_when_enlarging;
    sharp_on = sharp_on && !settings.only_when_enlarging;
  };

  double ratio = 1;
  // The scaled picture; at a scale of exactly 1 the source itself, not a
  // copy of it.
  Bitmap scaled;
  bool scaled_is_source = false;
  switch (mode) {
    case SizeMode::None:
    case SizeMode::Box:
    case SizeMode::SideCut: {
      ratio = mode == SizeMode::SideCut ? Quotient(dest_w, w) : Quotient(dest_h, h);
      if (ext(ratio) <= 0.999L) apply_enlargement_rule();
      const int sw = RoundToInt(ext(w) * ratio);
      const int sh = RoundToInt(ext(h) * ratio);
      CheckScaledSize(sw, sh);
      if (std::fabs(ext(ratio) - 1) <= 1e-16L) {
        scaled_is_source = true;
      } else {
        // The resampler writes every pixel.
        scaled = Bitmap::Uninitialized(sw, sh);
        ResampleBitmap(src, scaled, filter.kernel, filter.support);
      }
      break;
    }
    case SizeMode::Stretch: {
      ratio = std::max(Quotient(dest_w, w), Quotient(dest_h, h));
      if (ratio < 1) apply_enlargement_rule();
      scaled = Bitmap::Uninitialized(dest_w, dest_h);
      ResampleBitmap(src, scaled, filter.kernel, filter.support);
      mode = SizeMode::None;
      break;
    }
    case SizeMode::Fit:
      ratio = 1;
      PlaceFitStrips(src, scaled, dest_w, dest_h, filter.kernel, filter.support);
      break;
  }

  // The post-filters write a new picture from one they may retag.
  if (scaled_is_source && (warp_on || sharp_on)) {
    scaled = src;
    scaled_is_source = false;
  }
  if (warp_on) {
    const std::int32_t t = WarpStrength(settings.warp_level, settings.warp_boost);
    Bitmap out;
    WarpSharpBitmap(scaled, out, t, 3, t, -0.6f);
    scaled = std::move(out);
  }
  if (sharp_on) {
    Bitmap out;
    SharpenBitmap(scaled, out, 19, SharpStrength(settings.sharp_level), true, false);
    scaled = std::move(out);
  }

  const Bitmap& result = scaled_is_source ? src : scaled;
  ResizeReport report;
  report.source_width = w;
  report.source_height = h;
  report.scaled_width = result.Width();
  report.scaled_height = result.Height();
  report.canvas_width = dest_w;
  report.canvas_height = dest_h;
  report.scale_ratio = ratio;
  sink.ShowReport(report);

  const int x = (dest_w - result.Width()) / 2;
  const int y = (dest_h - result.Height()) / 2;
  // A picture that is the canvas already (no margin, nothing cut) is shown
  // as it is.
  if (mode == SizeMode::None ||
      (x == 0 && y == 0 && result.Width() == dest_w && result.Height() == dest_h)) {
    sink.ShowResult(result);
    return;
  }
  // Every pixel of the canvas is written once: the margins in the box
  // colour, the rest by the picture.
  Bitmap canvas = Bitmap::Uninitialized(dest_w, dest_h);
  FillAround(canvas, std::max(x, 0), std::max(y, 0), std::min(x + result.Width(), dest_w),
             std::min(y + result.Height(), dest_h), settings.box_color);
  canvas.Draw(x, y, result);
  if (settings.box_fill == BoxFill::FrostedGlass) FillFrostedMargins(canvas, result, x, y);
  sink.ShowResult(canvas);
}

}  // namespace orvane::core
