// Finding a picture's subject from the picture alone, for placing the part a side-cut keeps:
// where the detail, the colour and the skin tones are, measured on a small copy. No model and
// nothing downloaded: the measures of an attention crop.
#pragma once

#include "bitmap.h"

namespace orvane::core {

struct SubjectPosition {
  double x = 0.5;
  double y = 0.5;
};

// The position (as ResizeSettings' position_x / position_y) that keeps the most of the picture's
// subject when `picture`, scaled to scaled_width x scaled_height, is cut to canvas_width x
// canvas_height. Along an axis that is not cut, and where nothing stands out from the rest, the
// middle (0.5).
SubjectPosition FindSubject(const Bitmap& picture, int scaled_width, int scaled_height,
                            int canvas_width, int canvas_height);

}  // namespace orvane::core
