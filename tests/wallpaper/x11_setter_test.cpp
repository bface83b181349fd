// The X11 root window under a private Xvfb with two monitors of XRandR's, read back with
// `xwd -root` and compared pixel by pixel with the files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/picture_io.h"
#include "session_fixtures.h"
#include "test_support.h"
#include "wallpaper/setter.h"
#include "wallpaper/wallpaper_error.h"

// Xlib's macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace orvane::wallpaper {
namespace {

using namespace testing;

constexpr int kWidth = 200;
constexpr int kHeight = 120;

// The screen as xwd dumps it: a big-endian header, a colour table, then rows of pixels.
struct Dump {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB per pixel
  std::uint32_t At(int x, int y) const { return rgb[std::size_t(y) * width + x]; }
};

std::uint32_t BigEndian(const std::string& data, std::size_t at) {
  return std::uint32_t(std::uint8_t(data[at])) << 24 |
         std::uint32_t(std::uint8_t(data[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(data[at + 2])) << 8 | std::uint8_t(data[at + 3]);
}

Dump DumpRoot() {
  const ProgramResult r = RunProgram({"xwd", "-root", "-silent"}, std::chrono::seconds(30));
  Dump dump;
  const std::string& d = r.output;
  if (r.exit_code != 0 || d.size() < 100) {
    ADD_FAILURE() << "xwd failed: " << r.errors;
    return dump;
  }
  auto field = [&](int index) { return BigEndian(d, std::size_t(index) * 4); };
  const std::uint32_t header = field(0), depth = field(3), byte_order = field(7),
                      bits_per_pixel = field(11), bytes_per_line = field(12), red = field(14),
                      green = field(15), blue = field(16), colours = field(19);
  dump.width = int(field(4));
  dump.height = int(field(5));
  EXPECT_EQ(depth, 24u);
  EXPECT_EQ(bits_per_pixel, 32u);
  const std::size_t pixels = header + std::size_t(colours) * 12;
  EXPECT_GE(d.size(), pixels + std::size_t(bytes_per_line) * dump.height);
  auto channel = [](std::uint32_t value, std::uint32_t mask) {
    return (value & mask) >> __builtin_ctz(mask);
  };
  for (int y = 0; y < dump.height; ++y) {
    for (int x = 0; x < dump.width; ++x) {
      const std::size_t at = pixels + std::size_t(y) * bytes_per_line + std::size_t(x) * 4;
      std::uint32_t v = 0;
      for (int b = 0; b < 4; ++b) {
        const std::uint32_t byte = std::uint8_t(d[at + b]);
        v |= byte_order == 0 ? byte << (8 * b) : byte << (8 * (3 - b));  // 0: LSBFirst
      }
      dump.rgb.push_back(channel(v, red) << 16 | channel(v, green) << 8 | channel(v, blue));
    }
  }
  return dump;
}

// How many pixels of the file differ from the root window at (x0, y0).
int Mismatches(const Dump& dump, const std::string& file, int x0, int y0) {
  const core::Bitmap picture = io::LoadPicture(file).image;
  int wrong = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint32_t want =
          std::uint32_t(row[3 * x + 2]) << 16 | row[3 * x + 1] << 8 | row[3 * x];
      wrong += dump.At(x0 + x, y0 + y) != want;
    }
  }
  return wrong;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

class X11SetterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb") || !Installed("xwd"))
      GTEST_SKIP() << "needs Xvfb and xwd (scripts/install-deps installs xvfb and x11-apps)";
    server_ = std::make_unique<PrivateXServer>(kWidth, kHeight);
    ASSERT_TRUE(server_->Running());
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    // Two monitors side by side, as a desktop with two panels has them. The left one takes the
    // server's one output, whose own monitor over the whole screen then goes.
    XRRScreenResources* resources = XRRGetScreenResources(display_, DefaultRootWindow(display_));
    ASSERT_TRUE(resources && resources->noutput > 0);
    const RROutput output = resources->outputs[0];
    XRRFreeScreenResources(resources);
    for (const auto& [name, x] : {std::pair{"Left", 0}, std::pair{"Right", kWidth / 2}}) {
      XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, x == 0 ? 1 : 0);
      if (x == 0) monitor->outputs[0] = output;
      monitor->name = XInternAtom(display_, name, False);
      monitor->x = x;
      monitor->width = kWidth / 2;
      monitor->height = kHeight;
      monitor->mwidth = monitor->mheight = 100;
      XRRSetMonitor(display_, DefaultRootWindow(display_), monitor);
      XRRFreeMonitors(monitor);
    }
    XSync(display_, False);
    left_file_ = (temp_.path() / "left.png").string();
    right_file_ = (temp_.path() / "right.png").string();
    third_file_ = (temp_.path() / "third.png").string();
    io::SaveImageByExtension(orvane::testing::Gradient(kWidth / 2, kHeight), left_file_);
    io::SaveImageByExtension(orvane::testing::Checker(kWidth / 2, kHeight, 7), right_file_);
    io::SaveImageByExtension(orvane::testing::Noise(kWidth / 2, kHeight, 5), third_file_);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }
  Pixmap Property(const char* name) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Pixmap pixmap = 0;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_),
                           XInternAtom(display_, name, False), 0, 1, False, XA_PIXMAP, &type,
                           &format, &count, &after, &data) == Success &&
        count == 1)
      pixmap = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return pixmap;
  }
  // True when the pixmap still exists on the server.
  bool Exists(Pixmap pixmap) {
    XErrorHandler old = XSetErrorHandler(IgnoreErrors);
    Window root;
    int x, y;
    unsigned w = 0, h, border, depth;
    const Status ok = XGetGeometry(display_, pixmap, &root, &x, &y, &w, &h, &border, &depth);
    XSync(display_, False);
    XSetErrorHandler(old);
    return ok && w == unsigned(kWidth);
  }

  TempFolder temp_;
  std::unique_ptr<PrivateXServer> server_;
  Display* display_ = nullptr;
  std::string left_file_, right_file_, third_file_;
  const Desktop x11_{DesktopKind::X11, "X11"};
  const Screen left_ = TestScreen("Left [100×120]", "Left", 0, 0, kWidth / 2, kHeight);
  const Screen right_ = TestScreen("Right [100×120]", "Right", kWidth / 2, 0, kWidth / 2, kHeight);
};

TEST_F(X11SetterTest, EachMonitorShowsItsFileAndThePixmapOutlivesTheSetter) {
  MakeX11Setter(x11_)->Apply({{left_, left_file_}, {right_, right_file_}});
  const Dump dump = DumpRoot();
  ASSERT_EQ(dump.width, kWidth);
  EXPECT_EQ(Mismatches(dump, left_file_, 0, 0), 0);
  EXPECT_EQ(Mismatches(dump, right_file_, kWidth / 2, 0), 0);
  const Pixmap first = Property("_XROOTPMAP_ID");
  EXPECT_NE(first, 0u);
  EXPECT_EQ(Property("ESETROOT_PMAP_ID"), first);
  EXPECT_TRUE(Exists(first)) << "the setter's connection is closed; the pixmap must stay";

  // One monitor changed: the other keeps its picture, and the previous pixmap is freed.
  MakeX11Setter(x11_)->Apply({{right_, third_file_}});
  const Dump after = DumpRoot();
  EXPECT_EQ(Mismatches(after, left_file_, 0, 0), 0);
  EXPECT_EQ(Mismatches(after, third_file_, kWidth / 2, 0), 0);
  const Pixmap second = Property("_XROOTPMAP_ID");
  EXPECT_NE(second, first);
  EXPECT_EQ(Property("ESETROOT_PMAP_ID"), second);
  EXPECT_FALSE(Exists(first));
  EXPECT_TRUE(Exists(second));

  // Every monitor, one file: drawn at each monitor's corner.
  MakeX11Setter(x11_)->Apply({{std::nullopt, left_file_}});
  const Dump every = DumpRoot();
  EXPECT_EQ(Mismatches(every, left_file_, 0, 0), 0);
  EXPECT_EQ(Mismatches(every, left_file_, kWidth / 2, 0), 0);

  // One picture of the whole desktop: laid over both monitors once.
  const std::string desktop_file = (temp_.path() / "desktop.png").string();
  io::SaveImageByExtension(orvane::testing::Noise(kWidth, kHeight, 6), desktop_file);
  MakeX11Setter(x11_)->Apply({{std::nullopt, desktop_file, true}});
  EXPECT_EQ(Mismatches(DumpRoot(), desktop_file, 0, 0), 0);
}

// A picture of `colours.size() / columns` rows of `columns` blocks of one colour (0xRRGGBB)
// each, every block `block_width` x `block_height`.
core::Bitmap Blocks(int columns, int block_width, int block_height,
                    const std::vector<std::uint32_t>& colours) {
  const int rows = int(colours.size()) / columns;
  core::Bitmap picture(columns * block_width, rows * block_height);
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint32_t rgb =
          colours[std::size_t((y / block_height) * columns + x / block_width)];
      row[3 * x] = std::uint8_t(rgb);
      row[3 * x + 1] = std::uint8_t(rgb >> 8);
      row[3 * x + 2] = std::uint8_t(rgb >> 16);
    }
  }
  return picture;
}

bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
  return true;
}

// A picture of another size than its monitor fills the monitor, its shape kept and its middle in
// the middle, instead of losing its right and bottom or leaving part of the monitor as it was.
TEST_F(X11SetterTest, APictureOfAnotherSizeIsZoomedToFillItsMonitor) {
  constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
  struct Probe {
    int x, y;  // in the monitor
    std::uint32_t rgb;
  };
  struct Case {
    const char* name;
    core::Bitmap picture;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      // 300x200 in three upright bands on a 100x120 monitor: scaled to 180x120 with its middle
      // 100 columns shown, 20 of them from each outer band.
      {"larger and wider",
       Blocks(3, 100, 200, {kRed, kGreen, kBlue}),
       {{4, 10, kRed}, {50, 60, kGreen}, {95, 60, kBlue}, {50, 117, kGreen}}},
      // 50x60 in four quarters: twice its size, each quarter a quarter of the monitor.
      {"smaller, the same shape",
       Blocks(2, 25, 30, {kRed, kGreen, kBlue, kWhite}),
       {{20, 25, kRed}, {80, 25, kGreen}, {20, 95, kBlue}, {80, 95, kWhite}}},
  };
  for (const Case& c : cases) {
    // The monitor shows something else first, so that a part left unpainted shows.
    MakeX11Setter(x11_)->Apply({{left_, left_file_}, {right_, third_file_}});
    const std::string file = (temp_.path() / "other_size.png").string();
    io::SaveImageByExtension(c.picture, file);
    MakeX11Setter(x11_)->Apply({{right_, file}});
    const Dump dump = DumpRoot();
    ASSERT_EQ(dump.width, kWidth) << c.name;
    for (const Probe& p : c.probes)
      EXPECT_TRUE(Near(dump.At(kWidth / 2 + p.x, p.y), p.rgb))
          << c.name << " at " << p.x << "," << p.y << ": " << std::hex
          << dump.At(kWidth / 2 + p.x, p.y);
    // The left-hand monitor is not touched.
    EXPECT_EQ(Mismatches(dump, left_file_, 0, 0), 0) << c.name;
  }
}

TEST_F(X11SetterTest, FailuresChangeNothing) {
  MakeX11Setter(x11_)->Apply({{left_, left_file_}, {right_, right_file_}});
  const Pixmap shown = Property("_XROOTPMAP_ID");

  const Screen elsewhere = TestScreen("Nowhere [10×10]", "DP-9", 500, 0, 10, 10);
  EXPECT_THROW_TEXT(MakeX11Setter(x11_)->Apply({{left_, third_file_}, {elsewhere, third_file_}}),
                    WallpaperError, "X11: the desktop has no monitor \"Nowhere [10×10]\"");
  EXPECT_THROW(MakeX11Setter(x11_)->Apply({{left_, (temp_.path() / "gone.png").string()}}),
               core::FileError);
  EXPECT_EQ(Property("_XROOTPMAP_ID"), shown);
  EXPECT_EQ(Mismatches(DumpRoot(), left_file_, 0, 0), 0);

  ScopedEnv no_display("DISPLAY", ":4242");
  EXPECT_THROW_TEXT(MakeX11Setter(x11_)->Apply({{left_, left_file_}}), WallpaperError,
                    "X11: cannot open the X display \":4242\"");
}

}  // namespace
}  // namespace orvane::wallpaper
