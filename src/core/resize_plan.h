// Deciding a resize before any pixel exists: which mode runs, the scale, the sizes, where the
// picture sits on the canvas, which post-filters run and what the report says. Every check that
// can refuse a job is made here, so a job that is refused has taken no memory for pixels. The
// rules here are the job's only copy; the span asks them for each monitor.
#pragma once

#include "bitmap.h"
#include "color.h"
#include "job.h"
#include "kernels.h"

namespace orvane::core {

// The post-filters that run on a scaled picture.
struct PostFilters {
  bool warp = false;
  bool sharp = false;
};

struct ResizePlan {
  // The mode that runs: a relatively wider source trades box and side-cut, fit to the canvas's
  // own shape runs as none, and stretch makes its picture at the canvas size and shows it as it
  // is (none).
  SizeMode mode = SizeMode::None;
  const FilterEntry* filter = nullptr;
  double ratio = 1;
  // The scaled picture (fit: the strips put together), before the canvas.
  int scaled_width = 0;
  int scaled_height = 0;
  // The scale is exactly 1: the source is the scaled picture, not a copy of it.
  bool unscaled = false;
  PostFilters post;
  int canvas_width = 0;
  int canvas_height = 0;
  // The scaled picture's top-left corner on the canvas, as the position puts it; negative where
  // its sides are cut.
  int left = 0;
  int top = 0;
  // The scaled picture is the result as it is, with no canvas around it.
  bool picture_is_result = false;
  ResizeReport report;
};

// Plans a resize of a width x height source. Throws ListIndexError for a filter index outside
// the table, InvalidOpError / ZeroDivideError for an empty source or destination (as the
// quotients that would divide by zero), and OutOfMemoryError for a canvas or a scaled picture
// beyond the picture limits.
ResizePlan PlanResize(const ResizeSettings& settings, int width, int height);

// The steps the job and the span share.

// The filter at `index` of FilterTable; ListIndexError outside it.
const FilterEntry& FilterAt(int index);
// numerator / denominator in extended precision, stored as a double; 0 / 0 is an invalid
// operation and x / 0 a division by zero, as the run time's floating-point division has them.
double Quotient(long double numerator, long double denominator);
// The picture's place along one axis of a canvas: a picture smaller than the canvas is put
// `position` (0..1) of the way across the margin, and of one larger the part kept is the one
// `position` of the way across what is cut; both rounded down, so 0.5 gives the middle as the
// halves were always taken. The span's extents are not whole pixels, hence long double.
int PlacePicture(long double canvas, long double picture, double position);
// Whether a scale of `ratio` counts as shrinking for "only when enlarging": 0.999 and below.
bool Shrinks(double ratio);
// Whether `ratio` is a scale of exactly 1, where the source is used as it is.
bool IsUnscaled(double ratio);
// The post-filters the settings ask for, none of them when the picture shrinks and the
// settings keep them for enlargements.
PostFilters PostFiltersFor(const ResizeSettings& settings, bool shrinking);
// Runs the planned post-filters on `picture`, in place.
void RunPostFilters(Bitmap& picture, PostFilters post, const ResizeSettings& settings);
// Fills `canvas` outside [left, right) x [top, bottom) (clamped to it) with `color`: the part a
// drawn picture does not cover; an empty rectangle fills it all.
void FillAround(Bitmap& canvas, int left, int top, int right, int bottom, Color color);

}  // namespace orvane::core
