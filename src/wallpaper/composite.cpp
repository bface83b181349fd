// Laying the monitors' pictures out as the desktop lays out the monitors.
#include "composite.h"

#include <algorithm>
#include <numeric>

#include "core/job.h"

namespace orvane::wallpaper {

DesktopBox BoundingBox(const std::vector<Screen>& screens) {
  if (screens.empty()) return {};
  // Sums are taken in 64 bits, so a monitor near the int limits cannot overflow them.
  long long left = screens.front().x, top = screens.front().y;
  long long right = left, bottom = top;
  for (const Screen& s : screens) {
    left = std::min<long long>(left, s.x);
    top = std::min<long long>(top, s.y);
    // A negative width or height counts as zero, so such a monitor adds only its corner point.
    right = std::max<long long>(right, (long long)s.x + std::max(s.width, 0));
    bottom = std::max<long long>(bottom, (long long)s.y + std::max(s.height, 0));
  }
  // Must precede the narrowing to int below, which would otherwise cut an oversized span.
  core::CheckScaledSize(right - left, bottom - top);
  return {int(left), int(top), int(right - left), int(bottom - top)};
}

core::Bitmap ComposeDesktop(const std::vector<Screen>& screens,
                            const std::vector<core::Bitmap>& pictures, core::Color fill) {
  const DesktopBox box = BoundingBox(screens);
  core::Bitmap desktop = core::Bitmap::Uninitialized(box.width, box.height);
  // The bitmap starts uninitialized, so gaps between monitors need this fill.
  desktop.FillRect({0, 0, box.width, box.height}, fill);
  // Indexes are sorted, not pictures, to keep each paired with its screen; a screen without a
  // picture still widens the box but shows only `fill`.
  std::vector<std::size_t> order(std::min(screens.size(), pictures.size()));
  std::iota(order.begin(), order.end(), std::size_t(0));
  // Equal areas keep list order, so the later one ends up on top.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return (long long)screens[a].width * screens[a].height <
           (long long)screens[b].width * screens[b].height;
  });
  for (std::size_t i : order) {
    const Screen& s = screens[i];
    // Desktop coordinates may be negative: with monitors at x = -1280 and 0, box.left is -1280 and
    // they land at 0 and 1280.
    core::BitBlt(desktop, s.x - box.left, s.y - box.top, std::min(s.width, pictures[i].Width()),
                 std::min(s.height, pictures[i].Height()), pictures[i], 0, 0);
  }
  return desktop;
}

}  // namespace orvane::wallpaper
