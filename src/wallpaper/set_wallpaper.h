// Setting a wallpaper from start to end: the monitors as the size list names them, a picture
// made (or taken) for each monitor chosen, saved as a new file, handed to the desktop's setter,
// and the older files of those monitors removed once the desktop has switched.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/color.h"
#include "core/monitor.h"
#include "wallpaper/desktop.h"
#include "wallpaper/setter.h"
#include "wallpaper/wallpaper_store.h"

namespace orvane::wallpaper {

// The monitors in the size list's order (core::InReadingOrder: left to right, then top to
// bottom), each labelled as the size list labels it ("name [W×H]"). Monitor numbers for the user
// count in this order, from 1.
std::vector<Screen> ScreensInListOrder(const std::vector<core::Monitor>& monitors);

struct Request {
  std::string source_path;      // the source picture's path; names the files
  std::vector<Screen> screens;  // in list order; empty when no monitors could be found
  // Index into `screens`, or nullopt for every monitor. Ignored when `screens` is empty.
  std::optional<int> monitor = 0;
  // The picture for a monitor of width x height device pixels (0 x 0 when no monitor is known);
  // called once for each file made. May throw.
  std::function<core::Bitmap(int width, int height)> make_picture;
  // When set, one picture is spread over every monitor: this makes one part per screen, in the
  // order of `screens`, each of its screen's size, and `monitor` and make_picture are not used.
  // May throw.
  std::function<std::vector<core::Bitmap>(const std::vector<Screen>& screens)> make_parts;
  // What a picture of the whole desktop shows where no monitor is.
  core::Color uncovered = core::kBlack;
};

struct Outcome {
  std::vector<std::string> files;  // the files the desktop now shows
};

// Makes and saves the pictures, then has `setter` show them; `setter` is null when no setter
// knows `desktop`, and then the files are saved and UnsupportedDesktopError names them. A
// desktop that shows one picture everywhere gets one file: for one monitor, made at its size;
// for every monitor (and for a spread picture), the monitors' pictures laid out on one picture
// of the whole desktop, spanned over it. All monitors whose pictures come out the same share
// one file shown on each. Throws
// WallpaperError (NoSuchMonitor for a monitor index out of range, the setter's errors),
// core::FileError when a file cannot be written, and whatever make_picture throws. Files are only
// ever removed after their desktop switched away from them.
Outcome SetWallpaper(const Request& request, const Desktop& desktop, Setter* setter,
                     const WallpaperStore& store);

}  // namespace orvane::wallpaper
