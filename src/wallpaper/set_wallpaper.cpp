// The steps of setting a wallpaper, in the order that keeps the desktop whole: every picture is
// made and saved before the desktop is asked to switch, and nothing it might still show is
// removed before it has.
#include "set_wallpaper.h"

#include <algorithm>
#include <set>

#include "composite.h"
#include "messages.h"
#include "settings/size_presets.h"
#include "wallpaper_error.h"

namespace orvane::wallpaper {
namespace {

constexpr const char* kEverySlot = "all";
// A picture of the whole desktop.
constexpr const char* kSpannedSlot = "desktop";

struct Target {
  std::optional<Screen> screen;  // empty: every monitor
  int width = 0;                 // the size to make the picture at
  int height = 0;
  std::string slot;
};

bool SamePixels(const core::Bitmap& a, const core::Bitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.ByteSize() == b.ByteSize() &&
         std::equal(a.Data(), a.Data() + a.ByteSize(), b.Data());
}

}  // namespace

std::vector<Screen> ScreensInListOrder(const std::vector<core::Monitor>& given) {
  const std::vector<core::Monitor> monitors = core::InReadingOrder(given);
  std::vector<settings::SizePresetEntry> entries;
  try {
    settings::BuildSizePresets({}, monitors, entries);
  } catch (const std::exception&) {
    // A monitor the list cannot name still gets a plain label below.
  }
  std::vector<Screen> screens;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const core::Monitor& m = monitors[i];
    std::string label = i < entries.size() ? entries[i].text : std::string();
    if (label.empty())
      label = m.connector.empty() ? "monitor " + std::to_string(i + 1) : m.connector;
    screens.push_back({m, label});
  }
  return screens;
}

Outcome SetWallpaper(const Request& request, const Desktop& desktop, Setter* setter,
                     const WallpaperStore& store) {
  const int count = int(request.screens.size());
  const bool one_for_all = setter && setter->OnePictureForAll();
  std::vector<Target> targets;
  if (request.make_parts) {
    for (const Screen& screen : request.screens) targets.push_back({screen, 0, 0, ""});
  } else if (count == 0) {
    targets.push_back({std::nullopt, 0, 0, kEverySlot});
  } else if (request.monitor) {
    if (*request.monitor < 0 || *request.monitor >= count)
      throw WallpaperError(msg::NoSuchMonitor(*request.monitor + 1, count));
    targets.push_back({request.screens[*request.monitor], 0, 0, ""});
  } else {
    for (const Screen& screen : request.screens) targets.push_back({screen, 0, 0, ""});
  }
  std::set<std::string> slots;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Target& target = targets[i];
    if (!target.screen) continue;
    target.width = target.screen->width;
    target.height = target.screen->height;
    const int number = request.monitor && !request.make_parts ? *request.monitor + 1 : int(i) + 1;
    target.slot = SafeNamePart(target.screen->connector, 40, "monitor" + std::to_string(number));
    // Two outputs of one name would otherwise remove each other's files.
    if (!slots.insert(target.slot).second) target.slot += "-" + std::to_string(number);
  }
  if (one_for_all && targets.size() == 1 && targets.front().screen) {
    targets.front().screen.reset();
    targets.front().slot = kEverySlot;
  }

  std::vector<core::Bitmap> pictures;
  if (request.make_parts) {
    pictures = request.make_parts(request.screens);
    if (pictures.size() != targets.size())
      throw WallpaperError(msg::CallFailed(desktop.name, "spreading the picture",
                                           "one picture per monitor was not made"));
  } else {
    for (const Target& target : targets)
      pictures.push_back(request.make_picture(target.width, target.height));
  }
  bool spanned = false;
  // The same picture for every monitor is one file that every monitor shows.
  if (targets.size() > 1 &&
      std::all_of(pictures.begin() + 1, pictures.end(),
                  [&](const core::Bitmap& p) { return SamePixels(p, pictures.front()); })) {
    targets = {Target{std::nullopt, 0, 0, kEverySlot}};
    pictures.resize(1);
  } else if (targets.size() > 1 && one_for_all) {
    // One picture for all: the monitors' own pictures, each at its place on the desktop.
    std::vector<Screen> screens;
    for (const Target& target : targets) screens.push_back(*target.screen);
    pictures = {ComposeDesktop(screens, pictures, request.uncovered)};
    targets = {Target{std::nullopt, 0, 0, kSpannedSlot}};
    spanned = true;
  }

  std::vector<Assignment> assignments;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    assignments.push_back({targets[i].screen,
                           store.Save(pictures[i], request.source_path, targets[i].slot).string(),
                           spanned});
  }
  Outcome outcome;
  for (const Assignment& assignment : assignments) outcome.files.push_back(assignment.file);
  if (!setter) throw UnsupportedDesktopError(msg::UnsupportedDesktop(desktop.name, outcome.files));

  // A failure here keeps every file: some monitors may have switched already.
  setter->Apply(assignments);
  for (std::size_t i = 0; i < targets.size(); ++i)
    store.RemoveOld(targets[i].slot, assignments[i].file);
  return outcome;
}

}  // namespace orvane::wallpaper
