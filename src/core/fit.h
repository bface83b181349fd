// Fit mode: a picture brought to a canvas of another aspect by scaling 16
// vertical strips to widths that follow a parabola over the source's x axis,
// narrowest near the middle, widest at the edges, and that add up to the
// canvas width exactly.
#pragma once

#include <cstdint>

#include "bitmap.h"
#include "kernels.h"

namespace orvane::core {

inline constexpr int StripCount = 16;

// Finds Count strip widths (written to widths[0 .. count-1]) whose sum is
// dest_width. Returns source_width div count on success, -1 when no curvature
// gives the exact total (widths then hold the last trial). Always ends.
// Throws ZeroDivideError / InvalidOpError for a zero source width, like the
// floating-point division it performs.
std::int32_t FitStripWidths(std::int32_t source_width, std::int32_t dest_width, std::int32_t count,
                            std::int32_t* widths);

// The fit branch of the resize job: `scaled` becomes a dest_width x
// dest_height picture made of the 16 strips of `source`, each resampled by
// itself. White when no widths are found. Throws the resampler's errors
// ("Source bitmap too small" for sources narrower than 16 pixels).
void PlaceFitStrips(const Bitmap& source, Bitmap& scaled, int dest_width, int dest_height,
                    KernelFunc kernel, float support);

}  // namespace orvane::core
