// The monitor list on the offscreen platform's three made-up screens (see CMakeLists.txt): one
// plain, one at twice the pixel density and one at one and a half times, none with a model.
#include "platform/monitors.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace orvane::core {

// Beside Monitor, where Google Test looks for it.
void PrintTo(const Monitor& m, std::ostream* os) {
  *os << m.name << " " << m.width << "x" << m.height << " " << m.connector << " at " << m.x << ","
      << m.y << " " << m.width_mm << "x" << m.height_mm << " mm";
}

}  // namespace orvane::core

namespace orvane::platform {
namespace {

TEST(MonitorsTest, ListsEveryScreenLeftToRightWithItsNameAndSizeInDevicePixels) {
  // Qt measures the screens in device-independent pixels: 1920 x 1080 at density 2 is a panel
  // of 3840 x 2160, and 1366 x 768 at 1.5 is 2049 x 1152. Positions stay in the desktop's
  // coordinates, where the screens lie side by side. The offscreen platform gives each screen the
  // physical size of its device-independent pixels at 100 per inch (1280 px: 325.12 mm).
  const std::vector<core::Monitor> left_to_right = {
      {"Left", 1280, 800, "Left", 0, 0, 325, 203},
      {"Right", 3840, 2160, "Right", 1280, 0, 488, 274},
      {"Odd", 2049, 1152, "Odd", 3200, 0, 347, 195},
  };
  std::set<std::string> names;
  for (QScreen* screen : QGuiApplication::screens()) names.insert(screen->name().toStdString());
  ASSERT_EQ(names, (std::set<std::string>{"Left", "Right", "Odd"}))
      << "not the screens ctest gives this program";
  // Whatever order Qt lists them in (here not this one), they are numbered left to right.
  EXPECT_EQ(Monitors(), left_to_right);
}

}  // namespace
}  // namespace orvane::platform
