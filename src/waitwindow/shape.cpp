// The rectangle shape control.
#include "shape.h"

#include <QPainter>

namespace orvane::waitwindow {

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::SetBrushColor(const QColor& color) {
  FBrushColor = color;
  update();
}

void TShape::SetPenColor(const QColor& color) {
  FPenColor = color;
  update();
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), FBrushColor);
  // A cosmetic pen on the rectangle shrunk by one covers exactly the outermost pixels.
  painter.setPen(QPen(FPenColor, 0));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace orvane::waitwindow
