// One picture of the whole desktop made of a picture per monitor, each at its monitor's place:
// what desktops that show one picture for all monitors stretch over the desktop's bounding box
// ("spanned"), so that every monitor still shows exactly its own picture.
#pragma once

#include <vector>

#include "core/bitmap.h"
#include "core/color.h"
#include "wallpaper/setter.h"

namespace orvane::wallpaper {

// The bounding box of the monitors on the desktop, in device pixels.
struct DesktopBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
DesktopBox BoundingBox(const std::vector<Screen>& screens);

// The desktop's bounding box with pictures[i] drawn at screens[i]'s place (a picture larger than
// its monitor is cut at the monitor's edge); what no monitor covers is `fill`. Monitors that
// share desktop area get the smaller one's picture drawn first, so the larger shows its own.
// Throws core::OutOfMemoryError for a desktop larger than the engine makes pictures.
core::Bitmap ComposeDesktop(const std::vector<Screen>& screens,
                            const std::vector<core::Bitmap>& pictures, core::Color fill);

}  // namespace orvane::wallpaper
