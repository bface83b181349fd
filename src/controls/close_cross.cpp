// The close cross's drawing and hover colour.
#include "close_cross.h"

#include <QEnterEvent>
#include <QPainter>

namespace orvane::controls {

// Draws a cross whose colour follows a hover flag: the enter and leave events change the flag and
// ask for a repaint, which reads it.
CloseCross::CloseCross(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void CloseCross::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(hot_ ? QColor(Qt::red) : palette().color(QPalette::WindowText), 1.6));
  // In a 20 by 20 button the cross runs from 4.5 to 15.5, leaving room for the pen's width.
  const QRectF box = QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5);
  painter.drawLine(box.topLeft(), box.bottomRight());
  painter.drawLine(box.topRight(), box.bottomLeft());
}

void CloseCross::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void CloseCross::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace orvane::controls
