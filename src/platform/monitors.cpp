// Monitors from Qt's screen list.
#include "monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace orvane::platform {

std::vector<core::Monitor> Monitors() {
  std::vector<core::Monitor> out;
  if (!QGuiApplication::instance()) return out;
  for (QScreen* screen : QGuiApplication::screens()) {
    core::Monitor monitor;
    // The model names the display the way its maker does; fall back to the
    // connector name when the screen does not report one.
    QString name = screen->model().trimmed();
    if (name.isEmpty()) name = screen->name();
    monitor.name = name.toStdString();
    // Qt measures screens in device-independent pixels; a preset wants the real ones.
    const qreal ratio = screen->devicePixelRatio();
    monitor.width = int(std::lround(screen->geometry().width() * ratio));
    monitor.height = int(std::lround(screen->geometry().height() * ratio));
    monitor.connector = screen->name().toStdString();
    monitor.x = screen->geometry().x();
    monitor.y = screen->geometry().y();
    const QSizeF physical = screen->physicalSize();
    monitor.width_mm = int(std::lround(physical.width()));
    monitor.height_mm = int(std::lround(physical.height()));
    out.push_back(std::move(monitor));
  }
  return core::InReadingOrder(std::move(out));
}

}  // namespace orvane::platform
