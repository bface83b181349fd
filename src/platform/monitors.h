// The attached monitors, in reading order (core::InReadingOrder), with a display name, their full size in
// device pixels, their place on the desktop and, where known, their physical size. The main
// window turns them into its size presets; the wallpaper setters place pictures by them.
#pragma once

#include <vector>

#include "core/monitor.h"

namespace orvane::platform {

// Needs a QGuiApplication; empty without one or when the window system reports no screen.
std::vector<core::Monitor> Monitors();

}  // namespace orvane::platform
