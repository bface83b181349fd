// One picture spread over several monitors as if they were one window onto it. The monitors'
// places on the desktop (device pixels) and their physical sizes give a physical layout, gaps
// between neighbours widened by the bezels; the picture is laid over that layout's bounding box,
// filling it (sides cut) or boxed whole, and every monitor gets the part of it that lies behind
// it, resampled from the source straight to that monitor's own pixel density.
//
// Over a single monitor the span is exactly the ordinary resize job: SpanMode::Fill gives the
// side-cut picture and SpanMode::Box the boxed one, byte for byte.
#pragma once

#include <vector>

#include "bitmap.h"
#include "job.h"
#include "monitor.h"
#include "span_layout.h"

namespace orvane::core {

struct SpanSettings {
  // The filter, the margin fill and colour, and the post-filters with their enlargement rule.
  // The destination size and size mode are not used: every monitor has its own size.
  ResizeSettings resize;
  SpanMode mode = SpanMode::Fill;
  // Millimetres added between two neighbouring monitors for their frames; 0 or more, less
  // than every monitor's shorter side.
  double bezel_mm = 0;
};

// The widest bezel the command line and the window take, in millimetres: far more than any frame.
inline constexpr double kMaxBezelMm = 10000;

// The parts, one per monitor in the given order, each of that monitor's width x height. Throws
// as PlanSpan and SpanWindows, the resampler's and filters' errors, and OutOfMemoryError for a
// scaled picture beyond what the resize job would make.
std::vector<Bitmap> SpanPictures(const SpanSettings& settings, const Bitmap& source,
                                 const std::vector<Monitor>& monitors);

}  // namespace orvane::core
