// Monitors from Qt's screen list.
#include "monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace orvane::platform {

std::vector<settings::MonitorInfo> Monitors() {
  std::vector<settings::MonitorInfo> out;
  if (!QGuiApplication::instance()) return out;
  for (QScreen* screen : QGuiApplication::screens()) {
    settings::MonitorInfo m;
    // The model names the display the way its maker does; fall back to the
    // connector name when the screen does not report one.
    QString name = screen->model().trimmed();
    if (name.isEmpty()) name = screen->name();
    m.name = name.toStdString();
    const qreal ratio = screen->devicePixelRatio();
    m.width = int(std::lround(screen->geometry().width() * ratio));
    m.height = int(std::lround(screen->geometry().height() * ratio));
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace orvane::platform
