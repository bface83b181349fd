// Drawing the bordered rectangle.
#include "bordered_rect.h"

#include <QPainter>

namespace orvane::waitwindow {

BorderedRect::BorderedRect(QWidget* parent) : QWidget(parent) {}

void BorderedRect::setFillColor(const QColor& color) {
  fill_color_ = color;
  update();
}

void BorderedRect::setBorderColor(const QColor& color) {
  border_color_ = color;
  update();
}

void BorderedRect::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), fill_color_);
  // A cosmetic pen on the rectangle shrunk by one covers exactly the outermost pixels.
  painter.setPen(QPen(border_color_, 0));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace orvane::waitwindow
