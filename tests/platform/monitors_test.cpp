// The monitor list on the offscreen platform's three made-up screens (see CMakeLists.txt): one
// plain, one at twice the pixel density and one at one and a half times, none with a model.
#include "platform/monitors.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <map>
#include <ostream>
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

TEST(MonitorsTest, ListsEveryScreenInOrderWithItsNameAndSizeInDevicePixels) {
  // Qt measures the screens in device-independent pixels: 1920 x 1080 at density 2 is a panel
  // of 3840 x 2160, and 1366 x 768 at 1.5 is 2049 x 1152. Positions stay in the desktop's
  // coordinates, where the screens lie side by side. The offscreen platform gives each screen the
  // physical size of its device-independent pixels at 100 per inch (1280 px: 325.12 mm).
  const std::map<std::string, core::Monitor> by_name = {
      {"Left", {"Left", 1280, 800, "Left", 0, 0, 325, 203}},
      {"Right", {"Right", 3840, 2160, "Right", 1280, 0, 488, 274}},
      {"Odd", {"Odd", 2049, 1152, "Odd", 3200, 0, 347, 195}},
  };
  std::vector<core::Monitor> expected;
  for (QScreen* screen : QGuiApplication::screens()) {
    ASSERT_EQ(by_name.count(screen->name().toStdString()), 1u)
        << "not the screens ctest gives this program: " << screen->name().toStdString();
    expected.push_back(by_name.at(screen->name().toStdString()));
  }
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(Monitors(), expected);
}

}  // namespace
}  // namespace orvane::platform
