// A monitor as every layer sees it: the window system's list fills it in, the size list names
// it, the wallpaper setters place pictures by it. Plain data, so the engine and the command line
// use it without a window system.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace orvane::core {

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
  // Physical size of the visible area in millimetres; 0 when the window system does not know it.
  int width_mm = 0;
  int height_mm = 0;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The monitors in the order they are numbered, listed and chosen by everywhere: left to right by
// their left edges, then top to bottom; monitors at one place keep the window system's order.
// The window system's own order says nothing of where a monitor stands.
inline std::vector<Monitor> InReadingOrder(std::vector<Monitor> monitors) {
  std::stable_sort(monitors.begin(), monitors.end(), [](const Monitor& a, const Monitor& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  return monitors;
}

}  // namespace orvane::core
