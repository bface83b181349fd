// Which of Qt's window-system back ends Orvane asks for. Its windows stand
// in absolute screen positions: the wait window over the main window, the
// Draft View at its tag, the size tool at its button. X11 honours them;
// Wayland lets no client place its own windows. On a Wayland session that
// also runs XWayland the program therefore asks for Qt's X11 back end, and on
// one without it leaves the choice to Qt and lives with the compositor's
// placement.
#pragma once

#include <functional>
#include <string>

namespace orvane::platform {

// Looks a variable up in an environment; null when it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The value QT_QPA_PLATFORM should take for this environment, or empty to
// leave it as it is: "xcb" when the session is Wayland (XDG_SESSION_TYPE is
// "wayland" or WAYLAND_DISPLAY is set and not empty), XWayland is there
// (DISPLAY is set and not empty) and the user has not chosen a back end
// (QT_QPA_PLATFORM unset or empty).
std::string QtPlatformForSession(const EnvironmentLookup& environment);

// Sets QT_QPA_PLATFORM from QtPlatformForSession() of this process's
// environment; programs call it before they make their QApplication, and the
// processes they start inherit the choice.
void ChooseQtPlatform();

// Sends the window system at once what Qt has queued for it. Qt's X11 back end sends its
// requests when its event loop next reads events from the server, so a quick series of
// changes made from timers (an opacity fade) would otherwise reach the server in bursts long
// after they were made. Does nothing on other back ends, which send as they go.
void FlushWindowSystem();

}  // namespace orvane::platform
