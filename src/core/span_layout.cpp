// The span's layout and windows. Sizes along a monitor are handled in that monitor's own pixels:
// the span's extent and the monitor's place in it are converted once from millimetres, and from
// there on every quantity is formed as the resize job forms it (double quotients, round to even,
// offsets truncated toward zero), so that a span over one monitor takes the job's every branch.
#include "span_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "errors.h"
#include "job.h"
#include "messages.h"
#include "resize_plan.h"

namespace orvane::core {
namespace {

using ext = long double;

// Two reported sides whose densities differ by more than this are not a real panel's.
constexpr ext kDensityAgreement = 1.25L;

struct Box {
  long long left, top, right, bottom;
};

Box BoxOf(const Monitor& m) {
  return {m.x, m.y, (long long)m.x + m.width, (long long)m.y + m.height};
}

bool Contains(const Box& outer, const Box& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string NameOf(const std::vector<Monitor>& monitors, std::size_t i) {
  const Monitor& m = monitors[i];
  if (!m.connector.empty()) return m.connector;
  if (!m.name.empty()) return m.name;
  std::string number = "#";
  number += std::to_string(i + 1);
  return number;
}

// Millimetres per pixel from the reported size, or 0 when it cannot be trusted.
ext ReportedDensity(const Monitor& m) {
  if (m.width_mm <= 0 || m.height_mm <= 0) return 0;
  ext across = m.width_mm;
  ext down = m.height_mm;
  // Some window systems report the panel's size as mounted, not as turned.
  if ((m.width > m.height) != (across > down) && m.width != m.height && across != down)
    std::swap(across, down);
  const ext dx = across / m.width;
  const ext dy = down / m.height;
  if (std::max(dx, dy) > kDensityAgreement * std::min(dx, dy)) return 0;
  return (dx + dy) / 2;
}

// Where `b` starts along one axis, given `a` placed at `a_mm`: beyond a's far end, before its
// near end, or alongside it.
ext PlaceAlong(long long a_start, long long a_length, ext a_mm, ext a_density, long long b_start,
               long long b_length, ext b_density, ext bezel) {
  if (b_start >= a_start + a_length) return a_mm + ext(b_start - a_start) * a_density + bezel;
  if (b_start + b_length <= a_start)
    return a_mm - ext(a_start - b_start - b_length) * a_density - bezel - ext(b_length) * b_density;
  return a_mm + ext(b_start - a_start) * a_density;
}

long long Distance(const Box& a, const Box& b) {
  const long long dx = std::max({0LL, b.left - a.right, a.left - b.right});
  const long long dy = std::max({0LL, b.top - a.bottom, a.top - b.bottom});
  return dx + dy;
}

// A length that is an integer up to the rounding of the millimetre round trip is that integer,
// so that one monitor's span is exactly its own size.
ext Snap(ext value) {
  const ext nearest = std::nearbyint(value);
  return std::fabs(value - nearest) <= 1e-9L * std::max<ext>(1, std::fabs(value)) ? nearest : value;
}

// Round to nearest, halves toward zero: the job's (canvas - picture) div 2, negated, for any
// real offset.
int RoundHalfTowardZero(ext value) {
  const ext below = std::floor(value);
  const ext fraction = value - below;
  if (fraction > 0.5L) return int(below) + 1;
  if (fraction < 0.5L) return int(below);
  return value > 0 ? int(below) : int(below) + 1;
}

// Where the picture starts along one axis of the span: as the resize job places it, so that a
// span over one monitor is the job; the middle keeps the rounding it always had, to the nearest
// with halves toward zero.
int PictureOffset(ext extent, ext picture, double position) {
  if (position == 0.5) return RoundHalfTowardZero((extent - picture) / 2);
  return PlacePicture(extent, picture, position);
}

}  // namespace

SpanLayout PlanSpan(const std::vector<Monitor>& monitors, double bezel_mm) {
  if (monitors.empty()) throw Error(msg::SpanNoMonitors());
  const std::size_t n = monitors.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (monitors[i].width <= 0 || monitors[i].height <= 0)
      throw Error(msg::SpanMonitorWithoutPixels(NameOf(monitors, i)));
  }
  if (!(bezel_mm >= 0) || !std::isfinite(bezel_mm)) throw Error(msg::SpanBadBezel(bezel_mm));

  SpanLayout layout;
  layout.places.resize(n);
  // A monitor inside another's desktop area shows that area; it is placed with it. Of equal
  // areas the first is the one placed.
  for (std::size_t j = 0; j < n; ++j) {
    const Box inner = BoxOf(monitors[j]);
    long long best_area = -1;
    for (std::size_t i = 0; i < n; ++i) {
      if (i == j) continue;
      const Box outer = BoxOf(monitors[i]);
      if (!Contains(outer, inner)) continue;
      const bool same = Contains(inner, outer);
      if (same && i > j) continue;
      const long long area = (outer.right - outer.left) * (outer.bottom - outer.top);
      if (area > best_area) {
        best_area = area;
        layout.places[j].shown_inside = int(i);
      }
    }
  }
  std::vector<std::size_t> placed_ones;
  for (std::size_t i = 0; i < n; ++i)
    if (layout.places[i].shown_inside < 0) placed_ones.push_back(i);
  for (std::size_t a = 0; a < placed_ones.size(); ++a) {
    for (std::size_t b = a + 1; b < placed_ones.size(); ++b) {
      const std::size_t i = placed_ones[a], j = placed_ones[b];
      if (Overlap(BoxOf(monitors[i]), BoxOf(monitors[j])))
        throw Error(msg::SpanMonitorsOverlap(NameOf(monitors, i), NameOf(monitors, j)));
    }
  }

  ext known_sum = 0;
  int known = 0;
  std::vector<ext> density(n, 0);
  for (std::size_t i : placed_ones) {
    density[i] = ReportedDensity(monitors[i]);
    if (density[i] > 0) {
      known_sum += density[i];
      ++known;
    }
  }
  const ext fallback = known > 0 ? known_sum / known : kAssumedMmPerPixel;
  const ext bezel = bezel_mm;
  for (std::size_t i : placed_ones) {
    if (density[i] <= 0) density[i] = fallback;
    layout.places[i].mm_per_pixel = density[i];
    const ext shorter = std::min(monitors[i].width, monitors[i].height) * density[i];
    if (bezel >= shorter)
      throw Error(msg::SpanBezelTooWide(bezel_mm, NameOf(monitors, i), double(shorter)));
  }

  // Each monitor joins the layout beside its nearest placed neighbour, starting from the
  // leftmost (topmost among those).
  std::vector<bool> done(n, false);
  std::size_t first = placed_ones.front();
  for (std::size_t i : placed_ones) {
    const Monitor& m = monitors[i];
    const Monitor& f = monitors[first];
    if (m.x < f.x || (m.x == f.x && m.y < f.y)) first = i;
  }
  done[first] = true;
  std::vector<ext> left(n, 0), top(n, 0);
  for (std::size_t step = 1; step < placed_ones.size(); ++step) {
    long long best = -1;
    std::size_t from = 0, to = 0;
    for (std::size_t j : placed_ones) {
      if (done[j]) continue;
      for (std::size_t i : placed_ones) {
        if (!done[i]) continue;
        const long long d = Distance(BoxOf(monitors[i]), BoxOf(monitors[j]));
        if (best < 0 || d < best) {
          best = d;
          from = i;
          to = j;
        }
      }
    }
    const Monitor& a = monitors[from];
    const Monitor& b = monitors[to];
    left[to] =
        PlaceAlong(a.x, a.width, left[from], density[from], b.x, b.width, density[to], bezel);
    top[to] =
        PlaceAlong(a.y, a.height, top[from], density[from], b.y, b.height, density[to], bezel);
    done[to] = true;
  }

  ext min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool any = false;
  for (std::size_t i : placed_ones) {
    const ext right = left[i] + monitors[i].width * density[i];
    const ext bottom = top[i] + monitors[i].height * density[i];
    min_x = any ? std::min(min_x, left[i]) : left[i];
    min_y = any ? std::min(min_y, top[i]) : top[i];
    max_x = any ? std::max(max_x, right) : right;
    max_y = any ? std::max(max_y, bottom) : bottom;
    any = true;
  }
  for (std::size_t i : placed_ones) {
    layout.places[i].left_mm = left[i] - min_x;
    layout.places[i].top_mm = top[i] - min_y;
  }
  for (std::size_t j = 0; j < n; ++j) {
    const int i = layout.places[j].shown_inside;
    if (i >= 0) layout.places[j].mm_per_pixel = density[std::size_t(i)];
  }
  layout.width_mm = max_x - min_x;
  layout.height_mm = max_y - min_y;
  return layout;
}

std::vector<SpanWindow> SpanWindows(const std::vector<Monitor>& monitors, const SpanLayout& layout,
                                    int source_width, int source_height, SpanMode mode,
                                    SpanPlacement placement) {
  const std::size_t n = monitors.size();
  const ext w = source_width;
  const ext h = source_height;
  const double source_aspect = Quotient(w, h);

  std::size_t reference = 0;
  while (layout.places[reference].shown_inside >= 0) ++reference;
  const ext density0 = layout.places[reference].mm_per_pixel;
  const double span_aspect =
      Quotient(Snap(layout.width_mm / density0), Snap(layout.height_mm / density0));
  // As in the job: a relatively wider picture fills by its height and boxes by its width.
  const bool wider = source_aspect > span_aspect;
  const bool by_width = mode == SpanMode::Fill ? !wider : wider;

  std::vector<SpanWindow> windows(n);
  for (std::size_t i = 0; i < n; ++i) {
    const SpanPlace& place = layout.places[i];
    if (place.shown_inside >= 0) continue;
    const ext extent_w = Snap(layout.width_mm / place.mm_per_pixel);
    const ext extent_h = Snap(layout.height_mm / place.mm_per_pixel);
    SpanWindow& window = windows[i];
    window.scale_ratio = by_width ? Quotient(extent_w, w) : Quotient(extent_h, h);
    if (mode == SpanMode::Fill && placement.zoom != 1)
      window.scale_ratio =
          double(ext(window.scale_ratio) * std::clamp(placement.zoom, kMinZoom, kMaxZoom));
    const long long sw = std::llrint(w * ext(window.scale_ratio));
    const long long sh = std::llrint(h * ext(window.scale_ratio));
    CheckScaledSize(sw, sh);
    window.scaled_width = int(sw);
    window.scaled_height = int(sh);
    window.span_width = RoundHalfTowardZero(extent_w);
    window.span_height = RoundHalfTowardZero(extent_h);
    // The picture's place in the span is rounded once, as the job rounds it on its canvas, and
    // the monitor's own place apart: monitors of one density meet without a column shown twice
    // or skipped.
    // The frosted canvas of the span is whole pixels; its middle is where it always was.
    window.picture_left = placement.x == 0.5 ? (window.span_width - window.scaled_width) / 2
                                             : PictureOffset(extent_w, ext(sw), placement.x);
    window.picture_top = placement.y == 0.5 ? (window.span_height - window.scaled_height) / 2
                                            : PictureOffset(extent_h, ext(sh), placement.y);
    window.left = RoundHalfTowardZero(Snap(place.left_mm / place.mm_per_pixel)) -
                  PictureOffset(extent_w, ext(sw), placement.x);
    window.top = RoundHalfTowardZero(Snap(place.top_mm / place.mm_per_pixel)) -
                 PictureOffset(extent_h, ext(sh), placement.y);
  }
  for (std::size_t j = 0; j < n; ++j) {
    const int i = layout.places[j].shown_inside;
    if (i < 0) continue;
    windows[j] = windows[std::size_t(i)];
    windows[j].left += monitors[j].x - monitors[std::size_t(i)].x;
    windows[j].top += monitors[j].y - monitors[std::size_t(i)].y;
  }
  return windows;
}

}  // namespace orvane::core
