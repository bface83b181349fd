// Any other X11 session: the picture becomes the root window's background, the way classic
// setters leave it. The pictures are drawn into a pixmap of the whole screen at each monitor's
// place (XRandR's monitors), starting from the picture the root shows now so that monitors not
// being set keep theirs. The pixmap is published through _XROOTPMAP_ID and ESETROOT_PMAP_ID
// (which pseudo-transparent programs read) and outlives us: the connection closes with
// RetainPermanent. The previous setter's retained pixmap, recognisable by both properties naming
// it, is freed by killing its client, as that convention asks. A picture of another size than its
// place is zoomed to it, as a desktop's "zoom" setting shows one: filling the place, keeping its
// shape, centred; the root window has no setting of its own that would.
#include <bit>
#include <cstdlib>
#include <optional>

#include "core/job.h"
#include "io/picture_io.h"
#include "messages.h"
#include "setter.h"
#include "wallpaper_error.h"

// Xlib's macros (None, Bool, Status, ...) would break our headers; it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace orvane::wallpaper {
namespace {

struct Area {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};

// Collects the X errors raised while it lives instead of letting Xlib end the program.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display) {
    errors_ = 0;
    previous_ = XSetErrorHandler(&ErrorTrap::Count);
  }
  ~ErrorTrap() { XSetErrorHandler(previous_); }
  // Waits for the server to answer everything sent so far; true when none of it failed.
  bool Clean() {
    XSync(display_, False);
    return errors_ == 0;
  }
  void Reset() {
    XSync(display_, False);
    errors_ = 0;
  }

 private:
  static int Count(Display*, XErrorEvent*) {
    ++errors_;
    return 0;
  }
  static inline int errors_ = 0;
  Display* display_;
  XErrorHandler previous_;
};

// A pixel value of the visual from an 8-bit channel and the visual's mask for it.
unsigned long Channel(std::uint8_t value, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long scaled = bits >= 8 ? (unsigned long)value << (bits - 8) : value >> (8 - bits);
  return scaled << shift;
}

// Keeps the one picture a resize hands over.
class KeepResult : public core::ResultSink {
 public:
  void ShowReport(const core::ResizeReport&) override {}
  void ShowResult(const core::Bitmap& result) override { result_ = result; }
  core::Bitmap Take() { return std::move(result_); }

 private:
  core::Bitmap result_;
};

// `picture` as it is shown on a place of width x height: itself at that size, else zoomed to fill
// it with its shape kept and its middle in the middle (side-cut, without the window's filters).
core::Bitmap Zoomed(const core::Bitmap& picture, int width, int height) {
  core::ResizeSettings zoom;
  zoom.dest_width = width;
  zoom.dest_height = height;
  zoom.size_mode = core::SizeMode::SideCut;
  zoom.warp_on = false;
  zoom.sharp_on = false;
  KeepResult kept;
  core::RunResize(zoom, core::Picture{core::GraphicClass::Bitmap, picture}, kept);
  return kept.Take();
}

Pixmap PixmapProperty(Display* display, Window root, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Pixmap pixmap = None;
  if (XGetWindowProperty(display, root, property, 0, 1, False, XA_PIXMAP, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_PIXMAP && format == 32 && count == 1 && data) {
    pixmap = Pixmap(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pixmap;
}

class X11Setter : public Setter {
 public:
  explicit X11Setter(Desktop desktop) : desktop_(std::move(desktop)) {}

  void Apply(const std::vector<Assignment>& assignments) override {
    // Every picture is read before the display is touched.
    std::vector<core::Bitmap> pictures;
    for (const Assignment& assignment : assignments)
      pictures.push_back(io::LoadPicture(assignment.file).image);

    const char* display_name = std::getenv("DISPLAY");
    Display* display = XOpenDisplay(nullptr);
    if (!display)
      throw WallpaperError(msg::NoXDisplay(desktop_.name, display_name ? display_name : ""));
    struct Closer {
      Display* display;
      ~Closer() { XCloseDisplay(display); }
    } closer{display};
    ErrorTrap trap(display);

    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    if (visual->c_class != TrueColor)
      throw WallpaperError(
          msg::CallFailed(desktop_.name, "the root window", "not a true-colour visual"));

    // Where each picture goes, all found before anything is drawn.
    const std::vector<Area> monitors = Monitors(display, root, width, height);
    std::vector<std::pair<const core::Bitmap*, Area>> placements;
    for (std::size_t i = 0; i < assignments.size(); ++i) {
      if (!assignments[i].screen && assignments[i].spanned) {
        placements.emplace_back(&pictures[i], BoundingArea(monitors));
      } else if (!assignments[i].screen) {
        for (const Area& area : monitors) placements.emplace_back(&pictures[i], area);
      } else {
        placements.emplace_back(&pictures[i], AreaFor(*assignments[i].screen, monitors));
      }
    }

    const Pixmap pixmap = XCreatePixmap(display, root, width, height, depth);
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    const Pixmap shown =
        PixmapProperty(display, root, XInternAtom(display, "_XROOTPMAP_ID", False));
    if (!CopyShown(display, shown, pixmap, gc, width, height, depth, trap)) {
      XSetForeground(display, gc, BlackPixel(display, screen));
      XFillRectangle(display, pixmap, gc, 0, 0, width, height);
    }
    for (const auto& [picture, area] : placements) {
      if (picture->Width() == area.width && picture->Height() == area.height) {
        Draw(display, visual, depth, pixmap, gc, *picture, area);
      } else {
        Draw(display, visual, depth, pixmap, gc, Zoomed(*picture, area.width, area.height), area);
      }
    }
    XFreeGC(display, gc);
    if (!trap.Clean()) {
      XFreePixmap(display, pixmap);
      throw WallpaperError(
          msg::CallFailed(desktop_.name, "drawing the root window's picture", "X error"));
    }
    Publish(display, root, pixmap, trap);
    if (!trap.Clean()) {
      throw WallpaperError(
          msg::CallFailed(desktop_.name, "setting the root window's picture", "X error"));
    }
    XSetCloseDownMode(display, RetainPermanent);
  }

 private:
  static std::vector<Area> Monitors(Display* display, Window root, int width, int height) {
    std::vector<Area> areas;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display, &event_base, &error_base) &&
        XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5))) {
      int count = 0;
      XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count);
      for (int i = 0; info && i < count; ++i) {
        Area area{"", info[i].x, info[i].y, info[i].width, info[i].height};
        if (char* name = XGetAtomName(display, info[i].name)) {
          area.name = name;
          XFree(name);
        }
        areas.push_back(std::move(area));
      }
      if (info) XRRFreeMonitors(info);
    }
    if (areas.empty()) areas.push_back({"", 0, 0, width, height});
    return areas;
  }

  // A picture of the whole desktop starts at the monitors' top-left corner.
  static Area BoundingArea(const std::vector<Area>& monitors) {
    Area box = monitors.front();
    for (const Area& area : monitors) {
      const int right = std::max(box.x + box.width, area.x + area.width);
      const int bottom = std::max(box.y + box.height, area.y + area.height);
      box.x = std::min(box.x, area.x);
      box.y = std::min(box.y, area.y);
      box.width = right - box.x;
      box.height = bottom - box.y;
    }
    return box;
  }

  Area AreaFor(const Screen& screen, const std::vector<Area>& monitors) const {
    for (const Area& area : monitors)
      if (!screen.connector.empty() && area.name == screen.connector) return area;
    for (const Area& area : monitors)
      if (area.x == screen.x && area.y == screen.y && area.width == screen.width &&
          area.height == screen.height)
        return area;
    throw WallpaperError(msg::MonitorNotFound(desktop_.name, screen.label));
  }

  // Copies the picture the root shows now into `pixmap`; false when there is none usable.
  static bool CopyShown(Display* display, Pixmap shown, Pixmap pixmap, GC gc, int width, int height,
                        int depth, ErrorTrap& trap) {
    if (shown == None) return false;
    trap.Reset();
    Window ignored_root;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, shown_depth = 0;
    // The property may name a pixmap that is long gone; that is an error we expect.
    const Status ok =
        XGetGeometry(display, shown, &ignored_root, &x, &y, &w, &h, &border, &shown_depth);
    if (!trap.Clean() || !ok || int(shown_depth) != depth) {
      trap.Reset();
      return false;
    }
    XCopyArea(display, shown, pixmap, gc, 0, 0, std::min<unsigned>(w, width),
              std::min<unsigned>(h, height), 0, 0);
    if (!trap.Clean()) {
      trap.Reset();
      return false;
    }
    return true;
  }

  static void Draw(Display* display, Visual* visual, int depth, Pixmap pixmap, GC gc,
                   const core::Bitmap& picture, const Area& area) {
    const int w = std::min(picture.Width(), area.width);
    const int h = std::min(picture.Height(), area.height);
    if (w <= 0 || h <= 0) return;
    XImage* image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, w, h, 32, 0);
    if (!image) throw std::bad_alloc();
    image->data = static_cast<char*>(std::malloc(std::size_t(image->bytes_per_line) * h));
    if (!image->data) {
      XDestroyImage(image);
      throw std::bad_alloc();
    }
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* row = picture.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* bgr = row + 3 * x;
        XPutPixel(image, x, y,
                  Channel(bgr[2], visual->red_mask) | Channel(bgr[1], visual->green_mask) |
                      Channel(bgr[0], visual->blue_mask));
      }
    }
    XPutImage(display, pixmap, gc, image, 0, 0, area.x, area.y, w, h);
    XDestroyImage(image);  // frees the pixel data with it
  }

  static void Publish(Display* display, Window root, Pixmap pixmap, ErrorTrap& trap) {
    const Atom root_pmap = XInternAtom(display, "_XROOTPMAP_ID", False);
    const Atom esetroot_pmap = XInternAtom(display, "ESETROOT_PMAP_ID", False);
    // Nobody may read the properties half-changed, nor change them under us.
    XGrabServer(display);
    const Pixmap old_root = PixmapProperty(display, root, root_pmap);
    const Pixmap old_esetroot = PixmapProperty(display, root, esetroot_pmap);
    if (old_root != None && old_root == old_esetroot) {
      XKillClient(display, old_root);
      // Its client may be gone already; that is no failure of ours.
      trap.Reset();
    }
    XChangeProperty(display, root, root_pmap, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pixmap), 1);
    XChangeProperty(display, root, esetroot_pmap, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pixmap), 1);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XUngrabServer(display);
  }

  Desktop desktop_;
};

}  // namespace

bool CanOpenXDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

std::unique_ptr<Setter> MakeX11Setter(const Desktop& desktop) {
  return std::make_unique<X11Setter>(desktop);
}

}  // namespace orvane::wallpaper
