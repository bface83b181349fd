// The fitted picture's placement and drawing.
#include "fit_image.h"

#include <QPainter>

namespace orvane::controls {

FitImage::FitImage(QWidget* parent) : QWidget(parent) {}

void FitImage::setPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

// Worked out from the current size on each call, so a resize needs no bookkeeping.
QRect FitImage::pictureRect() const {
  if (picture_.isNull()) return QRect();
  QSize size = picture_.size();
  // One side too long is enough: 400 x 200 in a 100 x 100 area becomes 100 x 50, placed at (0,
  // 25).
  if (size.width() > width() || size.height() > height())
    size = size.scaled(this->size(), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void FitImage::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  // drawImage does the shrinking, so the hint must be set before it.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(pictureRect(), picture_);
}

}  // namespace orvane::controls
