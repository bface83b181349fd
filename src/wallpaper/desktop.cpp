// Desktop detection. The variables are matched against fixed tables and the table's entry is
// what the rest of the program sees, so an odd value can only fail to match.
#include "desktop.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "runtime/text.h"

namespace orvane::wallpaper {
namespace {

struct NamedKind {
  const char* name;  // lower case
  DesktopKind kind;
  const char* display;
};

// Names as desktops put them in XDG_CURRENT_DESKTOP / XDG_SESSION_DESKTOP, lower-cased.
constexpr NamedKind kNames[] = {
    {"gnome", DesktopKind::Gnome, "GNOME"},
    {"gnome-classic", DesktopKind::Gnome, "GNOME"},
    {"gnome-flashback", DesktopKind::Gnome, "GNOME"},
    {"ubuntu", DesktopKind::Gnome, "GNOME"},
    {"unity", DesktopKind::Gnome, "Unity"},
    {"budgie", DesktopKind::Gnome, "Budgie"},
    {"budgie-desktop", DesktopKind::Gnome, "Budgie"},
    {"pantheon", DesktopKind::Gnome, "Pantheon"},
    {"cinnamon", DesktopKind::Cinnamon, "Cinnamon"},
    {"x-cinnamon", DesktopKind::Cinnamon, "Cinnamon"},
    {"mate", DesktopKind::Mate, "MATE"},
    {"xfce", DesktopKind::Xfce, "Xfce"},
    {"xfce4", DesktopKind::Xfce, "Xfce"},
    {"kde", DesktopKind::Kde, "KDE Plasma"},
    {"plasma", DesktopKind::Kde, "KDE Plasma"},
    {"plasmawayland", DesktopKind::Kde, "KDE Plasma"},
    {"sway", DesktopKind::Sway, "sway"},
    {"x11", DesktopKind::X11, "X11"},
};

// The programs whose presence gives a desktop away when the variables say nothing.
constexpr NamedKind kPrograms[] = {
    {"gnome-shell", DesktopKind::Gnome, "GNOME"}, {"cinnamon", DesktopKind::Cinnamon, "Cinnamon"},
    {"mate-session", DesktopKind::Mate, "MATE"},  {"xfce4-session", DesktopKind::Xfce, "Xfce"},
    {"xfdesktop", DesktopKind::Xfce, "Xfce"},     {"plasmashell", DesktopKind::Kde, "KDE Plasma"},
    {"sway", DesktopKind::Sway, "sway"},
};

std::optional<Desktop> Lookup(const std::string& name) {
  const std::string key = runtime::AsciiLower(name);
  for (const auto& entry : kNames)
    if (key == entry.name) return Desktop{entry.kind, entry.display};
  return std::nullopt;
}

std::vector<std::string> SplitColons(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto colon = text.find(':', start);
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return parts;
}

bool NonEmpty(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace

EnvLookup ProcessEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::optional<Desktop> DesktopFromName(const std::string& name) {
  // The command line speaks of families; "x11" is only reachable this way and by detection.
  return Lookup(name);
}

std::string KnownDesktopNames() {
  return "gnome, unity, budgie, pantheon, cinnamon, mate, xfce, kde, sway, x11";
}

Desktop DetectDesktop(const EnvLookup& env, const std::vector<std::string>& running) {
  std::string named;  // the first name the environment gave, for the Unknown message
  const auto current = env("XDG_CURRENT_DESKTOP");
  if (NonEmpty(current)) {
    named = *current;
    for (const std::string& part : SplitColons(*current))
      if (auto desktop = Lookup(part); desktop && desktop->kind != DesktopKind::X11)
        return *desktop;
  }
  for (const char* variable : {"XDG_SESSION_DESKTOP", "DESKTOP_SESSION"}) {
    const auto value = env(variable);
    if (!NonEmpty(value)) continue;
    if (named.empty()) named = *value;
    // DESKTOP_SESSION may be a path to the session file.
    const std::string last = value->substr(value->find_last_of('/') + 1);
    if (auto desktop = Lookup(last); desktop && desktop->kind != DesktopKind::X11) return *desktop;
  }
  if (NonEmpty(env("SWAYSOCK"))) return Desktop{DesktopKind::Sway, "sway"};
  for (const auto& program : kPrograms)
    if (std::find(running.begin(), running.end(), program.name) != running.end())
      return Desktop{program.kind, program.display};
  if (NonEmpty(env("DISPLAY"))) return Desktop{DesktopKind::X11, named.empty() ? "X11" : named};
  if (named.empty()) named = NonEmpty(env("WAYLAND_DISPLAY")) ? "Wayland" : "none";
  return Desktop{DesktopKind::Unknown, named};
}

std::vector<std::string> RunningProgramNames() {
  std::vector<std::string> names;
  DIR* proc = opendir("/proc");
  if (!proc) return names;
  const uid_t me = getuid();
  while (const dirent* entry = readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
    struct stat info;
    const std::string dir = "/proc/" + pid;
    if (stat(dir.c_str(), &info) != 0 || info.st_uid != me) continue;
    std::ifstream comm(dir + "/comm");
    std::string name;
    if (std::getline(comm, name) && !name.empty()) names.push_back(name);
  }
  closedir(proc);
  return names;
}

}  // namespace orvane::wallpaper
