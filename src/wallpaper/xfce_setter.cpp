// Xfce's desktop reads its backgrounds from xfconf's "xfce4-desktop" channel, one property set
// per screen, monitor (by output name) and workspace:
//   /backdrop/screen0/monitorHDMI-1/workspace0/last-image   the picture's path
//   /backdrop/screen0/monitorHDMI-1/workspace0/image-style  5 = zoomed
// We talk to xfconfd over D-Bus, as xfconf-query does. Every workspace of the chosen monitor
// gets the picture; a monitor xfdesktop has not written anything for yet gets workspace 0.
#include <algorithm>
#include <cctype>
#include <set>

#include "dbus_call.h"
#include "messages.h"
#include "setter.h"
#include "setter_internal.h"
#include "wallpaper_error.h"

namespace orvane::wallpaper {
namespace {

constexpr const char* kService = "org.xfce.Xfconf";
constexpr const char* kObject = "/org/xfce/Xfconf";
constexpr const char* kInterface = "org.xfce.Xfconf";
constexpr const char* kChannel = "xfce4-desktop";
constexpr const char* kLastImage = "/last-image";
constexpr int kZoomed = 5;

// The parts of a property path, split at "/".
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 1;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    parts.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// True for ".../screenS/monitorM/workspaceW/last-image", M being `monitor` (any when empty).
bool IsLastImageOf(const std::string& property, const std::string* monitor) {
  const auto parts = Split(property);
  return parts.size() == 5 && parts[0] == "backdrop" && StartsWith(parts[1], "screen") &&
         StartsWith(parts[2], "monitor") && StartsWith(parts[3], "workspace") &&
         parts[4] == "last-image" && (!monitor || parts[2] == "monitor" + *monitor);
}

class XfceSetter : public Setter {
 public:
  explicit XfceSetter(Desktop desktop) : desktop_(std::move(desktop)) {}

  void Apply(const std::vector<Assignment>& assignments) override {
    for (const Assignment& assignment : assignments) {
      if (assignment.screen && !IsPlainName(assignment.screen->connector))
        throw WallpaperError(msg::MonitorNotFound(desktop_.name, assignment.screen->label));
    }
    SessionBus bus(desktop_.name);
    const std::set<std::string> existing = LastImageProperties(bus);

    // Every property of every assignment is found before anything is written.
    std::vector<std::pair<std::string, const std::string*>> writes;  // property, file
    for (const Assignment& assignment : assignments) {
      const std::string* monitor = assignment.screen ? &assignment.screen->connector : nullptr;
      std::vector<std::string> properties;
      for (const std::string& property : existing)
        if (IsLastImageOf(property, monitor)) properties.push_back(property);
      if (properties.empty()) {
        if (!monitor) throw WallpaperError(msg::MonitorNotFound(desktop_.name, "*"));
        properties.push_back("/backdrop/screen0/monitor" + *monitor + "/workspace0/last-image");
      }
      for (auto& property : properties) writes.emplace_back(std::move(property), &assignment.file);
    }
    for (const auto& [property, file] : writes) {
      const std::string style =
          property.substr(0, property.size() - std::string(kLastImage).size()) + "/image-style";
      SetProperty(bus, style, g_variant_new_int32(kZoomed));
      SetProperty(bus, property, g_variant_new_string(file->c_str()));
    }
  }

 private:
  std::set<std::string> LastImageProperties(SessionBus& bus) {
    std::string service_error;
    const VariantPtr reply = bus.Call(kService, kObject, kInterface, "GetAllProperties",
                                      g_variant_new("(ss)", kChannel, "/backdrop"),
                                      G_VARIANT_TYPE("(a{sv})"), &service_error);
    std::set<std::string> properties;
    // A channel or base that does not exist yet is xfconfd's own error: nothing is set so far.
    if (!reply) return properties;
    GVariantIter* iter = nullptr;
    g_variant_get(reply.get(), "(a{sv})", &iter);
    const char* name = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_loop(iter, "{&sv}", &name, &value))
      if (IsLastImageOf(name, nullptr)) properties.insert(name);
    g_variant_iter_free(iter);
    return properties;
  }

  void SetProperty(SessionBus& bus, const std::string& property, GVariant* value) {
    bus.Call(kService, kObject, kInterface, "SetProperty",
             g_variant_new("(ssv)", kChannel, property.c_str(), value), nullptr);
  }

  Desktop desktop_;
};

}  // namespace

std::unique_ptr<Setter> MakeXfceSetter(const Desktop& desktop) {
  return std::make_unique<XfceSetter>(desktop);
}

}  // namespace orvane::wallpaper
