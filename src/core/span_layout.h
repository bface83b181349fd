// Where each monitor lies in a span of one picture over several: the monitors' places on the
// desktop (device pixels) and their physical sizes give a physical layout, gaps between
// neighbours widened by the bezels, and each monitor's window onto the picture laid over that
// layout's bounding box.
#pragma once

#include <vector>

#include "monitor.h"

namespace orvane::core {

enum class SpanMode {
  Fill,  // the whole span covered, the overflowing sides of the picture cut away
  Box,   // the whole picture shown, the margins filled as the resize job fills them
};

// Millimetres per device pixel assumed for a monitor whose physical size nobody knows, when no
// other monitor's is known either (96 pixels to the inch).
inline constexpr long double kAssumedMmPerPixel = 25.4L / 96;

// Where each monitor lies physically, in millimetres from the top-left corner of the layout's
// bounding box.
struct SpanPlace {
  long double left_mm = 0;
  long double top_mm = 0;
  long double mm_per_pixel = kAssumedMmPerPixel;
  // The index of the monitor whose desktop area holds this one's whole (a mirror, or a clone
  // showing a part of it), or -1. A mirror has no place of its own: it shows that desktop area.
  int shown_inside = -1;
};

struct SpanLayout {
  std::vector<SpanPlace> places;  // one per monitor, in the given order
  long double width_mm = 0;       // the bounding box of every monitor with a place
  long double height_mm = 0;
};

// The physical layout of `monitors`. Neighbours are placed against each other in the desktop's
// order of things: a monitor beside another starts where that one ends plus the bezel (and the
// desktop's own gap, at that one's density); along the shared side it keeps its offset in that
// one's pixels. A monitor's density is its physical size over its pixels (a size reported
// across when the pixels stand upright is turned); a size that is missing (0 mm) or whose two
// sides disagree takes the average density of the monitors whose sizes are known, else
// kAssumedMmPerPixel. Throws Error with a message for no monitor, a monitor without pixels,
// monitors that partly overlap on the desktop, and a bezel below 0 or not shorter than every
// monitor's sides.
SpanLayout PlanSpan(const std::vector<Monitor>& monitors, double bezel_mm);

// How one monitor's part is cut: the picture scaled to scaled_width x scaled_height (the job's
// rule for this monitor's share of the span), the monitor's top-left pixel at (left, top) of
// it; negative values or a window beyond the picture are margins.
struct SpanWindow {
  double scale_ratio = 1;
  int scaled_width = 0;
  int scaled_height = 0;
  int left = 0;
  int top = 0;
  // The span's bounding box in this monitor's pixels, where a boxed picture's frosted margins
  // are painted before the part is cut out.
  int span_width = 0;
  int span_height = 0;
  // Where the scaled picture's top-left corner lies on that canvas of the span.
  int picture_left = 0;
  int picture_top = 0;
};

// The windows of every monitor (a mirror's is its container's, shifted by its place in it).
// Throws as PlanSpan, and InvalidOpError for an empty source.
// Where the picture falls on the span, as the resize job's position and zoom (ResizeSettings).
struct SpanPlacement {
  double x = 0.5;
  double y = 0.5;
  double zoom = 1;  // SpanMode::Fill only
};

std::vector<SpanWindow> SpanWindows(const std::vector<Monitor>& monitors, const SpanLayout& layout,
                                    int source_width, int source_height, SpanMode mode,
                                    SpanPlacement placement = {});

}  // namespace orvane::core
