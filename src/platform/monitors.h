// The attached monitors, in the window system's order, with a display name
// and their full size in device pixels.
#pragma once

#include <vector>

#include "settings/size_presets.h"

namespace orvane::platform {

// Needs a QGuiApplication. Empty when the window system reports no screen.
std::vector<settings::MonitorInfo> Monitors();

}  // namespace orvane::platform
