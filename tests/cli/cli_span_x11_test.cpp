// orvane-cli --set-wallpaper --span on a real X server: a private Xvfb whose screen is cut into
// monitors of different sizes and densities (XRandR's monitors, which Qt lists as screens), the
// picture set on the root window, and the root window read back monitor by monitor.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../wallpaper/session_fixtures.h"
#include "core/span.h"
#include "io/picture_io.h"
#include "job_support.h"
#include "test_programs.h"
#include "test_support.h"

// Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace {

namespace fs = std::filesystem;
using orvane::core::Bitmap;
using orvane::core::Monitor;
using orvane::testing::MakeMonitor;

std::string CliProgram() { return orvane::testing::TestProgram("ORVANE_TEST_CLI", CLI_RELATIVE); }

struct LayoutCase {
  const char* name;
  int screen_width, screen_height;
  std::vector<Monitor> monitors;
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

// The root window's pixels in the rectangle, as a bitmap.
Bitmap ReadRoot(Display* display, int x, int y, int width, int height) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width),
                            unsigned(height), AllPlanes, ZPixmap);
  Bitmap out(width, height);
  if (!image) {
    ADD_FAILURE() << "XGetImage failed";
    return out;
  }
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const unsigned long pixel = XGetPixel(image, col, row);
      out.SetPixel(col, row,
                   orvane::core::RGB(std::uint8_t((pixel & image->red_mask) >> 16),
                                     std::uint8_t((pixel & image->green_mask) >> 8),
                                     std::uint8_t(pixel & image->blue_mask)));
    }
  }
  XDestroyImage(image);
  return out;
}

class SpanX11Test : public ::testing::TestWithParam<LayoutCase> {
 protected:
  void SetUp() override {
    using orvane::wallpaper::testing::Installed;
    if (!Installed("Xvfb")) GTEST_SKIP() << "needs Xvfb (scripts/install-deps installs xvfb)";
    const LayoutCase& c = GetParam();
    server_ = std::make_unique<orvane::wallpaper::testing::PrivateXServer>(c.screen_width,
                                                                           c.screen_height);
    ASSERT_TRUE(server_->Running());
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    const Window root = DefaultRootWindow(display_);
    // The server's one output makes a monitor of the whole screen unless a monitor of ours
    // claims that output: the first of the layout does.
    XRRScreenResources* resources = XRRGetScreenResources(display_, root);
    ASSERT_TRUE(resources && resources->noutput > 0);
    const RROutput output = resources->outputs[0];
    XRRFreeScreenResources(resources);
    for (std::size_t i = 0; i < c.monitors.size(); ++i) {
      const Monitor& m = c.monitors[i];
      XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, i == 0 ? 1 : 0);
      if (i == 0) monitor->outputs[0] = output;
      monitor->name = XInternAtom(display_, m.connector.c_str(), False);
      monitor->x = m.x;
      monitor->y = m.y;
      monitor->width = m.width;
      monitor->height = m.height;
      monitor->mwidth = m.width_mm;
      monitor->mheight = m.height_mm;
      XRRSetMonitor(display_, root, monitor);
      XRRFreeMonitors(monitor);
    }
    XSync(display_, False);
    fs::create_directories(temp_.path() / "out");
    fs::create_directories(temp_.path() / "home");
    photo_ = (temp_.path() / "photo.png").string();
    orvane::io::SaveImageByExtension(orvane::testing::Noise(300, 200, 5), photo_);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  orvane::wallpaper::testing::TempFolder temp_;
  std::unique_ptr<orvane::wallpaper::testing::PrivateXServer> server_;
  Display* display_ = nullptr;
  std::string photo_;
};

TEST_P(SpanX11Test, EachMonitorShowsItsShareAtItsOwnDensity) {
  const LayoutCase& c = GetParam();
  const fs::path home = temp_.path() / "home";
  const std::string command =
      "env -u XDG_CURRENT_DESKTOP -u XDG_SESSION_DESKTOP -u DESKTOP_SESSION -u WAYLAND_DISPLAY "
      "-u SWAYSOCK -u XDG_DATA_HOME -u QT_QPA_PLATFORM HOME=" +
      home.string() + " " + CliProgram() + " " + photo_ +
      " --set-wallpaper --desktop x11 --span --bezel 8 -o " + (temp_.path() / "out").string() +
      " >" + (temp_.path() / "err").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0)
      << orvane::wallpaper::testing::Slurp(temp_.path() / "err");

  // What the engine makes of this layout: the program must have seen the monitors' places and
  // physical sizes as the server reports them.
  orvane::core::SpanSettings settings;
  settings.bezel_mm = 8;
  const Bitmap source = orvane::io::LoadPicture(photo_).image;
  const std::vector<Bitmap> parts = orvane::core::SpanPictures(settings, source, c.monitors);
  for (std::size_t i = 0; i < c.monitors.size(); ++i) {
    const Monitor& m = c.monitors[i];
    const Bitmap written =
        orvane::io::LoadPicture((temp_.path() / "out" / ("photo_" + m.connector + ".png")).string())
            .image;
    EXPECT_EQ(written, parts[i]) << m.connector;
    EXPECT_EQ(ReadRoot(display_, m.x, m.y, m.width, m.height), parts[i]) << m.connector;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SpanX11Test,
    ::testing::Values(
        // A wide monitor beside a denser one turned upright, their tops not level.
        LayoutCase{"TwoMonitors",
                   480,
                   240,
                   {MakeMonitor("Wide", 0, 40, 320, 180, 160, 90),
                    MakeMonitor("Upright", 320, 0, 150, 240, 120, 192)}},
        // Three densities, the middle one upright, each at another height.
        LayoutCase{"ThreeMonitors",
                   672,
                   240,
                   {MakeMonitor("Left", 0, 40, 320, 180, 160, 90),
                    MakeMonitor("Middle", 320, 0, 150, 240, 120, 192),
                    MakeMonitor("Right", 470, 60, 200, 150, 200, 150)}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
