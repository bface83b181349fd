// KDE Plasma keeps a wallpaper per desktop containment, one containment per screen. When every
// monitor gets the same file and plasma-apply-wallpaperimage is installed, it does the job;
// otherwise we send the Plasma shell a script over D-Bus (org.kde.PlasmaShell.evaluateScript)
// that finds each monitor's containment by the screen's position and points its image wallpaper
// at the file. The script checks that every monitor has a containment before it changes any, and
// throws otherwise, which the shell returns as a D-Bus error.
#include <cctype>
#include <cstdio>

#include "dbus_call.h"
#include "messages.h"
#include "program_runner.h"
#include "setter_internal.h"
#include "wallpaper_error.h"

namespace orvane::wallpaper {
namespace {

constexpr const char* kApplyProgram = "plasma-apply-wallpaperimage";
constexpr int kPreserveAspectCrop = 2;  // Plasma's image fill mode that zooms

// A JavaScript string literal holding `text`: everything but plain letters, digits and a few
// path characters is written as a \u escape, so no file name can end the literal or the script.
std::string JsString(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == ':' || c == '%') {
      out += char(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    }
  }
  return out + "\"";
}

// A file: URL with every byte outside the unreserved set percent-encoded.
std::string FileUrl(const std::string& path) {
  std::string out = "file://";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      out += char(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

}  // namespace

std::string PlasmaWallpaperScript(const std::vector<Assignment>& assignments) {
  std::string wanted = "[";
  for (const Assignment& a : assignments) {
    if (wanted.size() > 1) wanted += ",";
    wanted += "{all:" + std::string(a.screen ? "false" : "true");
    wanted += ",x:" + std::to_string(a.screen ? a.screen->x : 0);
    wanted += ",y:" + std::to_string(a.screen ? a.screen->y : 0);
    wanted += ",url:" + JsString(FileUrl(a.file)) + "}";
  }
  wanted += "]";
  // Wrapped in a function so that its names never meet the shell's own globals.
  return "(function () {\n"
         "var wanted = " +
         wanted + ";\n" +
         "var all = desktops();\n"
         "var plan = [];\n"
         "for (var w = 0; w < wanted.length; w++) {\n"
         "  var found = 0;\n"
         "  for (var i = 0; i < all.length; i++) {\n"
         "    var g = screenGeometry(all[i].screen);\n"
         "    if (wanted[w].all || (g.x == wanted[w].x && g.y == wanted[w].y)) {\n"
         "      plan.push([all[i], wanted[w].url]);\n"
         "      found++;\n"
         "    }\n"
         "  }\n"
         "  if (found == 0) throw new Error(\"no desktop at \" + wanted[w].x + \",\" + "
         "wanted[w].y);\n"
         "}\n"
         "for (var p = 0; p < plan.length; p++) {\n"
         "  var d = plan[p][0];\n"
         "  d.wallpaperPlugin = \"org.kde.image\";\n"
         "  d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
         "  d.writeConfig(\"Image\", plan[p][1]);\n"
         "  d.writeConfig(\"FillMode\", " +
         std::to_string(kPreserveAspectCrop) +
         ");\n"
         "}\n"
         "})();\n";
}

namespace {

class KdeSetter : public Setter {
 public:
  explicit KdeSetter(Desktop desktop) : desktop_(std::move(desktop)) {}

  void Apply(const std::vector<Assignment>& assignments) override {
    if (assignments.empty()) return;
    const bool one_for_all = assignments.size() == 1 && !assignments.front().screen;
    if (one_for_all && FindProgram(kApplyProgram)) {
      RunApplyProgram(assignments.front().file);
      return;
    }
    SessionBus bus(desktop_.name);
    const std::string script = PlasmaWallpaperScript(assignments);
    bus.Call("org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript",
             g_variant_new("(s)", script.c_str()), nullptr);
  }

 private:
  void RunApplyProgram(const std::string& file) {
    CheckProgramResult(desktop_.name, kApplyProgram,
                       RunProgram({kApplyProgram, file}, kDesktopCallTimeout));
  }

  Desktop desktop_;
};

}  // namespace

std::unique_ptr<Setter> MakeKdeSetter(const Desktop& desktop) {
  return std::make_unique<KdeSetter>(desktop);
}

}  // namespace orvane::wallpaper
