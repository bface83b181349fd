// Fitting and centring a window by its frame.
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace orvane::ui {

// Turns a frame's margins and a screen area into a client rectangle: the margins are measured, the
// arithmetic sees only numbers, and setGeometry() takes the result, which excludes the frame. An
// area 1000 wide, a client of 800 and margins of 10 + 10 leave 180, so the frame starts at 90 and
// the client at 100.
QRect CentredInside(const QRect& available, QSize client, const QMargins& frame) {
  const int frame_width = frame.left() + frame.right();
  const int frame_height = frame.top() + frame.bottom();
  const int width = std::max(1, std::min(client.width(), available.width() - frame_width));
  const int height = std::max(1, std::min(client.height(), available.height() - frame_height));
  const int left = available.left() + std::max(0, (available.width() - width - frame_width) / 2);
  const int top = available.top() + std::max(0, (available.height() - height - frame_height) / 2);
  return QRect(left + frame.left(), top + frame.top(), width, height);
}

QMargins FrameMargins(const QWidget& window) {
  // Both rectangles have inclusive right and bottom edges, so the differences need no correction
  // by one.
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  window.setGeometry(
      CentredInside(screen->availableGeometry(), window.size(), FrameMargins(window)));
}

}  // namespace orvane::ui
