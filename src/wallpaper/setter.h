// One way of telling a desktop to show a picture, behind one interface; MakeSetter picks the one
// for a desktop. Every setter either switches to the new files or leaves the desktop as it was
// and throws WallpaperError naming the desktop and what failed.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/monitor.h"
#include "wallpaper/desktop.h"

namespace orvane::wallpaper {

// A monitor with the name the size list gives it, which messages about it use.
struct Screen : core::Monitor {
  std::string label;
};

// One picture file for one monitor, or for every monitor when `screen` is empty.
struct Assignment {
  std::optional<Screen> screen;
  std::string file;  // absolute path of a complete PNG file
  // For every monitor: the file is one picture of the desktop's bounding box, to be laid over
  // the whole desktop, not repeated on each monitor.
  bool spanned = false;
};

class Setter {
 public:
  virtual ~Setter() = default;
  // True when the desktop shows one picture on every monitor, so one file serves them all.
  virtual bool OnePictureForAll() const { return false; }
  // Switches the desktop to the assignments' files. Throws WallpaperError.
  virtual void Apply(const std::vector<Assignment>& assignments) = 0;
};

// The setter for `desktop`; nullptr for DesktopKind::Unknown. `desktop.name` names it in
// messages.
std::unique_ptr<Setter> MakeSetter(const Desktop& desktop);

// The setters one by one, for MakeSetter and for tests.
std::unique_ptr<Setter> MakeGSettingsSetter(const Desktop& desktop);
std::unique_ptr<Setter> MakeXfceSetter(const Desktop& desktop);
std::unique_ptr<Setter> MakeKdeSetter(const Desktop& desktop);
std::unique_ptr<Setter> MakeSwaySetter(const Desktop& desktop);
std::unique_ptr<Setter> MakeX11Setter(const Desktop& desktop);

// True when the X display DISPLAY names can be opened.
bool CanOpenXDisplay();

// How long a desktop's program or D-Bus call may take before we give up on it.
inline constexpr std::chrono::seconds kDesktopCallTimeout{20};

}  // namespace orvane::wallpaper
