// Which desktop the environment describes, and the names --desktop takes.
#include "wallpaper/desktop.h"

#include <gtest/gtest.h>

#include <map>

namespace orvane::wallpaper {
namespace {

// Checks that DetectDesktop turns environment variables and a list of running programs into a
// desktop kind and a display name, and that DesktopFromName accepts only names it knows. Each row
// supplies its own environment through a lookup callback, so the machine's real session plays no
// part. Kind and name are compared separately because several names share a kind: Budgie and
// Pantheon both count as Gnome.
struct DetectCase {
  const char* what;
  std::map<std::string, std::string> env;
  std::vector<std::string> running;
  DesktopKind kind;
  const char* name;
};

TEST(DesktopTest, DetectsFromTheVariablesThenTheProgramsThenTheDisplay) {
  // The first known entry of XDG_CURRENT_DESKTOP wins: ubuntu:GNOME passes over ubuntu, while
  // Budgie:GNOME stops at Budgie, whose kind is still Gnome. A path in DESKTOP_SESSION counts by
  // its last part. An unknown name is kept, with kind X11 if DISPLAY is set and Unknown otherwise.
  const DetectCase cases[] = {
      {"a list, first known entry wins",
       {{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}},
       {},
       DesktopKind::Gnome,
       "GNOME"},
      {"relatives of GNOME",
       {{"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}},
       {},
       DesktopKind::Gnome,
       "Budgie"},
      {"Pantheon", {{"XDG_CURRENT_DESKTOP", "Pantheon"}}, {}, DesktopKind::Gnome, "Pantheon"},
      {"Cinnamon's own name",
       {{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}},
       {},
       DesktopKind::Cinnamon,
       "Cinnamon"},
      {"MATE", {{"XDG_CURRENT_DESKTOP", "MATE"}}, {}, DesktopKind::Mate, "MATE"},
      {"Xfce", {{"XDG_CURRENT_DESKTOP", "XFCE"}}, {}, DesktopKind::Xfce, "Xfce"},
      {"KDE", {{"XDG_CURRENT_DESKTOP", "KDE"}}, {}, DesktopKind::Kde, "KDE Plasma"},
      {"session name when the list is unknown",
       {{"XDG_CURRENT_DESKTOP", "Foo"}, {"XDG_SESSION_DESKTOP", "plasma"}},
       {},
       DesktopKind::Kde,
       "KDE Plasma"},
      {"session file path",
       {{"DESKTOP_SESSION", "/usr/share/xsessions/mate"}},
       {},
       DesktopKind::Mate,
       "MATE"},
      {"sway's socket", {{"SWAYSOCK", "/run/user/1/sway-ipc.sock"}}, {}, DesktopKind::Sway, "sway"},
      {"a running shell", {}, {"bash", "xfdesktop"}, DesktopKind::Xfce, "Xfce"},
      {"a bare X11 session keeps its name",
       {{"XDG_CURRENT_DESKTOP", "LXQt"}, {"DISPLAY", ":0"}},
       {},
       DesktopKind::X11,
       "LXQt"},
      {"no name at all on X11", {{"DISPLAY", ":0"}}, {}, DesktopKind::X11, "X11"},
      {"x11 is not a desktop's own name",
       {{"XDG_CURRENT_DESKTOP", "x11"}},
       {},
       DesktopKind::Unknown,
       "x11"},
      {"Wayland without a setter",
       {{"XDG_CURRENT_DESKTOP", "Hyprland"}, {"WAYLAND_DISPLAY", "w"}},
       {},
       DesktopKind::Unknown,
       "Hyprland"},
      {"nothing", {}, {}, DesktopKind::Unknown, "none"},
  };
  for (const auto& c : cases) {
    // A variable absent from the row reads as unset rather than empty.
    const EnvLookup env = [&c](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    const Desktop desktop = DetectDesktop(env, c.running);
    EXPECT_EQ(desktop.kind, c.kind) << c.what;
    EXPECT_EQ(desktop.name, c.name) << c.what;
  }
}

TEST(DesktopTest, CommandLineNamesChooseOnlyKnownSetters) {
  EXPECT_EQ(DesktopFromName("GNOME")->kind, DesktopKind::Gnome);
  EXPECT_EQ(DesktopFromName("unity")->name, "Unity");
  EXPECT_EQ(DesktopFromName("Plasma")->kind, DesktopKind::Kde);
  EXPECT_EQ(DesktopFromName("x11")->kind, DesktopKind::X11);
  // The whole text has to match, so a trailing blank or extra characters are refused. The name
  // lxqt is refused too, though DetectDesktop keeps LXQt as a name.
  for (const char* bad : {"", "gnome;rm", "../xfce", "xfce ", "lxqt"})
    EXPECT_FALSE(DesktopFromName(bad)) << bad;
}

}  // namespace
}  // namespace orvane::wallpaper
