// A monitor as every layer sees it: the window system's list fills it in, the size list names
// it, the wallpaper setters place pictures by it. Plain data, so the engine and the command line
// use it without a window system.
#pragma once

#include <string>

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

}  // namespace orvane::core
