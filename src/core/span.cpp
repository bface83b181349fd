// The span's pictures: each monitor's part resampled straight from the source, with the resize
// job's own steps (its filters, post-filters and their enlargement rule, its margins).
#include "span.h"

#include <algorithm>
#include <cmath>

#include "gaussian_blur.h"
#include "kernels.h"
#include "resample.h"
#include "resize_plan.h"
#include "subject.h"

namespace orvane::core {
namespace {

// Pixels resampled beyond a part's edges before the post-filters run, so that the filters see
// the same neighbourhood as over the whole picture. Their reach is bounded (a few smoothing
// passes, a displacement of under two pixels, a small blur): a test finds 8 pixels enough.
constexpr int kFilterMargin = 16;

// The w x h rectangle at (left, top) of the scaled picture; it lies inside the picture.
Bitmap ScaledRegion(const Bitmap& source, const SpanWindow& window, int left, int top, int w, int h,
                    const FilterEntry& filter) {
  if (IsUnscaled(window.scale_ratio)) {
    Bitmap region = Bitmap::Uninitialized(w, h);
    BitBlt(region, 0, 0, w, h, source, left, top);
    return region;
  }
  Bitmap region = Bitmap::Uninitialized(w, h);
  ResampleWindow(source, region, window.scaled_width, window.scaled_height, left, top,
                 filter.kernel, filter.support);
  return region;
}

Bitmap WholeScaled(const Bitmap& source, const SpanWindow& window, const FilterEntry& filter) {
  if (IsUnscaled(window.scale_ratio)) return source;
  Bitmap scaled = Bitmap::Uninitialized(window.scaled_width, window.scaled_height);
  ResampleBitmap(source, scaled, filter.kernel, filter.support);
  return scaled;
}

// A boxed part with frosted margins: the margins are blurred from the picture's edges across
// the whole span, so the span's canvas is made at this monitor's density and the part cut out.
Bitmap FrostedPart(const Bitmap& source, const SpanWindow& window, int width, int height,
                   const FilterEntry& filter, PostFilters post, const ResizeSettings& settings) {
  Bitmap scaled = WholeScaled(source, window, filter);
  RunPostFilters(scaled, post, settings);
  const int x = window.picture_left;
  const int y = window.picture_top;
  CheckScaledSize(window.span_width, window.span_height);
  Bitmap canvas = Bitmap::Uninitialized(window.span_width, window.span_height);
  FillAround(canvas, x, y, x + scaled.Width(), y + scaled.Height(), settings.box_color);
  canvas.Draw(x, y, scaled);
  FillFrostedMargins(canvas, scaled, x, y);
  if (window.left + x == 0 && window.top + y == 0 && width == canvas.Width() &&
      height == canvas.Height())
    return canvas;
  // Rounding may put a monitor's edge a pixel beyond the span's canvas; that pixel keeps the
  // box colour.
  Bitmap part = Bitmap::Uninitialized(width, height);
  part.FillRect({0, 0, width, height}, settings.box_color);
  BitBlt(part, 0, 0, width, height, canvas, window.left + x, window.top + y);
  return part;
}

Bitmap MakePart(const Bitmap& source, const SpanWindow& window, int width, int height,
                const SpanSettings& settings, const FilterEntry& filter) {
  const ResizeSettings& s = settings.resize;
  const PostFilters post = PostFiltersFor(s, Shrinks(window.scale_ratio));
  const int sw = window.scaled_width;
  const int sh = window.scaled_height;
  // The part of the picture this monitor shows, in the picture's pixels.
  const int left = std::clamp(window.left, 0, sw);
  const int top = std::clamp(window.top, 0, sh);
  const int right = std::clamp(window.left + width, left, sw);
  const int bottom = std::clamp(window.top + height, top, sh);
  const bool margins = left != window.left || top != window.top || right != window.left + width ||
                       bottom != window.top + height;
  if (margins && s.box_fill == BoxFill::FrostedGlass)
    return FrostedPart(source, window, width, height, filter, post, s);

  Bitmap part = Bitmap::Uninitialized(width, height);
  FillAround(part, left - window.left, top - window.top, right - window.left, bottom - window.top,
             s.box_color);
  if (left == right || top == bottom) return part;
  const int margin = post.warp || post.sharp ? kFilterMargin : 0;
  const int region_left = std::max(left - margin, 0);
  const int region_top = std::max(top - margin, 0);
  const int region_right = std::min(right + margin, sw);
  const int region_bottom = std::min(bottom + margin, sh);
  Bitmap region = ScaledRegion(source, window, region_left, region_top, region_right - region_left,
                               region_bottom - region_top, filter);
  RunPostFilters(region, post, s);
  if (!margins && region.Width() == width && region.Height() == height) return region;
  BitBlt(part, left - window.left, top - window.top, right - left, bottom - top, region,
         left - region_left, top - region_top);
  return part;
}

}  // namespace

std::vector<Bitmap> SpanPictures(const SpanSettings& settings, const Bitmap& source,
                                 const std::vector<Monitor>& monitors) {
  const SpanLayout layout = PlanSpan(monitors, settings.bezel_mm);
  const FilterEntry& filter = FilterAt(settings.resize.filter_index);
  const ResizeSettings& s = settings.resize;
  SpanPlacement placement{s.position_x, s.position_y, s.zoom};
  std::vector<SpanWindow> windows =
      SpanWindows(monitors, layout, source.Width(), source.Height(), settings.mode, placement);
  if (s.auto_position) {
    // The subject is looked for in the span's own pixels (those of its first placed monitor),
    // and the windows are made again there.
    std::size_t first = 0;
    while (layout.places[first].shown_inside >= 0) ++first;
    const SpanWindow& w = windows[first];
    const SubjectPosition subject =
        FindSubject(source, w.scaled_width, w.scaled_height, w.span_width, w.span_height);
    placement.x = subject.x;
    placement.y = subject.y;
    windows =
        SpanWindows(monitors, layout, source.Width(), source.Height(), settings.mode, placement);
  }

  std::vector<Bitmap> parts(monitors.size());
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (layout.places[i].shown_inside >= 0) continue;
    parts[i] =
        MakePart(source, windows[i], monitors[i].width, monitors[i].height, settings, filter);
  }
  // A monitor inside another shows what the desktop shows there.
  for (std::size_t j = 0; j < monitors.size(); ++j) {
    const int i = layout.places[j].shown_inside;
    if (i < 0) continue;
    const Monitor& outer = monitors[std::size_t(i)];
    parts[j] = Bitmap::Uninitialized(monitors[j].width, monitors[j].height);
    BitBlt(parts[j], 0, 0, monitors[j].width, monitors[j].height, parts[std::size_t(i)],
           monitors[j].x - outer.x, monitors[j].y - outer.y);
  }
  return parts;
}

}  // namespace orvane::core
