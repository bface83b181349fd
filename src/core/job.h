// RunResize: the resize job. Turns a source picture and the settings read
// from the window into the result picture and its report, handed to a sink.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bitmap.h"
#include "color.h"
#include "picture.h"

namespace orvane::core {

// Item indexes of the size-mode choice.
enum class SizeMode { None = 0, Box = 1, SideCut = 2, Stretch = 3, Fit = 4 };
// Item indexes of the margin-fill choice.
enum class BoxFill { Color = 0, FrostedGlass = 1 };

// The job's input; the defaults are the main window's start-up settings.
struct ResizeSettings {
  std::int32_t dest_width = 1;  // limits::kMinOutputSide .. limits::kMaxOutputSide
  std::int32_t dest_height = 1;
  int filter_index = 5;  // into FilterTable; 5 = Lanczos3
  SizeMode size_mode = SizeMode::Box;
  BoxFill box_fill = BoxFill::FrostedGlass;
  Color box_color = kBlack;
  bool warp_on = true;
  std::int32_t warp_level = 5;  // 1 .. 7
  bool warp_boost = false;
  bool sharp_on = false;
  std::int32_t sharp_level = 3;  // 1 .. 7
  bool only_when_enlarging = true;
  // Where the picture falls on a canvas of another shape, along each axis from 0 (its left or
  // top edge kept, or against the canvas's) to 1 (its right or bottom edge); 0.5 the middle.
  double position_x = 0.5;
  double position_y = 0.5;
  // Side-cut only: the picture enlarged this much beyond filling the canvas before the part
  // kept is taken, kMinZoom .. kMaxZoom.
  double zoom = 1;
  // The position found from the picture itself (FindSubject) rather than the one above.
  bool auto_position = false;
};

inline constexpr double kMinZoom = 1;
inline constexpr double kMaxZoom = 8;

struct ResizeReport {
  int source_width = 0;
  int source_height = 0;
  int scaled_width = 0;
  int scaled_height = 0;
  int canvas_width = 0;
  int canvas_height = 0;
  double scale_ratio = 0;
};

// Where a run's results go. RunResize calls ShowReport, then ShowResult, each
// once; neither when an error ends the run before its step.
class ResultSink {
 public:
  virtual ~ResultSink() = default;
  virtual void ShowReport(const ResizeReport& report) = 0;
  virtual void ShowResult(const Bitmap& result) = 0;
};

// Runs one resize. Errors of every stage pass through unchanged:
// InvalidOpError for an empty source (nothing reaches the sink), GraphicError
// for an icon or metafile, the resampler's, fit mode's and filters' errors,
// and OutOfMemoryError when the scaled picture would be beyond the picture
// limits (limits::WithinPictureLimits; checked before allocating).
void RunResize(const ResizeSettings& settings, const Picture& source, ResultSink& sink);

// Throws OutOfMemoryError when a scaled picture of width x height is more than the job makes.
void CheckScaledSize(long long width, long long height);

// The result log's value texts.
std::string FormatSize(int width, int height);  // "(%d,%d)"
// Fixed notation with two decimals: the value reduced to 18 significant
// digits, then rounded half away from zero.
std::string FormatRatio(double ratio);
// The level gauge's value: Round(ratio * 40), ties to even.
int GaugeValue(double ratio);

// The report as the result log shows it: a key and its value for each row.
struct ReportRow {
  std::string_view key;
  std::string value;
};
std::array<ReportRow, 4> ReportRows(const ResizeReport& report);
// The report as text: a "key=value" line for each row, then "Gauge=N".
std::string ReportText(const ResizeReport& report);

// The strength values the job hands the two filters.
inline std::int32_t WarpStrength(std::int32_t level, bool boost) {
  return level * 32 * (boost ? 2 : 1);
}
inline std::int32_t SharpStrength(std::int32_t level) { return level * 30; }

}  // namespace orvane::core
