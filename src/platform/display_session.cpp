// The back-end choice from the session's variables.
#include "display_session.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

#if ORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace orvane::platform {
namespace {

bool IsSet(const char* value) { return value && value[0] != '\0'; }

}  // namespace

std::string QtPlatformForSession(const EnvironmentLookup& environment) {
  if (IsSet(environment("QT_QPA_PLATFORM"))) return {};
  const char* session_type = environment("XDG_SESSION_TYPE");
  const bool wayland = (session_type && std::strcmp(session_type, "wayland") == 0) ||
                       IsSet(environment("WAYLAND_DISPLAY"));
  if (wayland && IsSet(environment("DISPLAY"))) return "xcb";
  return {};
}

void ChooseQtPlatform() {
  const std::string platform =
      QtPlatformForSession([](const char* name) { return std::getenv(name); });
  if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

void FlushWindowSystem() {
#if ORVANE_HAVE_XCB
  // Other back ends may answer for X11 too (the offscreen one does, without a connection).
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) xcb_flush(connection);
#endif
}

}  // namespace orvane::platform
