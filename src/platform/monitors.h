// The attached monitors, in the window system's order, with a display name and their full size
// in device pixels. The platform layer keeps its own record of a monitor so that it depends on
// nothing above it; the main window turns these into its size presets.
#pragma once

#include <string>
#include <vector>

namespace orvane::platform {

struct Monitor {
  std::string name;  // the display's model, else the connector's name; may be empty
  int width = 0;     // full size in device pixels
  int height = 0;
  // The window system's name for the output ("HDMI-1", "eDP-1"); may be empty. Desktops that
  // keep a wallpaper per monitor key it by this name.
  std::string connector;
  // Top-left corner in the desktop's coordinates, as the window system reports it.
  int x = 0;
  int y = 0;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// Needs a QGuiApplication; empty without one or when the window system reports no screen.
std::vector<Monitor> Monitors();

}  // namespace orvane::platform
