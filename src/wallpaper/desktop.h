// Which desktop the user is in, and so which way of setting a wallpaper applies. Names from the
// environment or the command line only choose among the kinds below; they never reach a
// command, a path or a setting as they are.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::wallpaper {

enum class DesktopKind {
  Gnome,     // GNOME and the desktops that keep GNOME's background settings
  Cinnamon,  // org.cinnamon.desktop.background
  Mate,      // org.mate.background
  Xfce,      // xfconf's xfce4-desktop channel
  Kde,       // the Plasma shell
  Sway,      // swaymsg
  X11,       // any other X11 session: the root window
  Unknown,
};

struct Desktop {
  DesktopKind kind = DesktopKind::Unknown;
  // How messages name it: the family's name ("GNOME", "Xfce"), or for Unknown what the
  // environment called it.
  std::string name;
};

// Reads one environment variable; nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup ProcessEnvironment();

// The desktop a --desktop value names, any case: gnome, unity, budgie, pantheon, cinnamon,
// mate, xfce, kde (or plasma), sway, x11. Nullopt for any other name.
std::optional<Desktop> DesktopFromName(const std::string& name);
// The names DesktopFromName knows, for help and usage texts.
std::string KnownDesktopNames();

// Decides from XDG_CURRENT_DESKTOP (each of its ":"-separated names, in order), then
// XDG_SESSION_DESKTOP and DESKTOP_SESSION, then sway's socket, then the programs that run
// (`running`: command names of the user's processes), and last DISPLAY: an X11 session no
// setter claims is X11. Without any of these the desktop is Unknown, named by the environment.
Desktop DetectDesktop(const EnvLookup& env, const std::vector<std::string>& running);

// The command names (/proc/PID/comm) of this user's processes.
std::vector<std::string> RunningProgramNames();

}  // namespace orvane::wallpaper
