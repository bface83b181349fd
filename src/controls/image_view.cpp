// The picture views' widget.
#include "image_view.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <cstring>

#include "accessible_interfaces.h"

namespace orvane::controls {

QImage BitmapToImage(const core::Bitmap& bitmap) {
  // Qt's BGR888 rows are the bitmap's rows, padded to 4 bytes.
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_BGR888);
  for (int y = 0; y < bitmap.Height(); ++y)
    std::memcpy(image.scanLine(y), bitmap.ScanLine(y), bitmap.Stride());
  return image;
}

ImageView::ImageView(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setMouseTracking(false);
  setCursor(Qt::SizeAllCursor);
  setScaledContents(false);
  InstallAccessibleInterfaces();
}

void ImageView::setBitmap(const core::Bitmap& bitmap) {
  if (bitmap.Empty()) {
    setEmpty(std::max(bitmap.Width(), 0), std::max(bitmap.Height(), 0));
    return;
  }
  setImage(BitmapToImage(bitmap));
}

void ImageView::setImage(const QImage& image) {
  image_ = image;
  setPixmap(QPixmap::fromImage(image));
  resize(image.size());
  tellAssistiveTechnology();
}

void ImageView::setEmpty(int width, int height) {
  image_ = QImage();
  setPixmap(QPixmap());
  resize(width, height);
  tellAssistiveTechnology();
}

void ImageView::tellAssistiveTechnology() {
  // The description says the picture's size.
  if (!QAccessible::isActive()) return;
  QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&changed);
}

void ImageView::mousePressEvent(QMouseEvent* event) {
  emit mousePressed(event->button(), event->position().toPoint());
}

void ImageView::mouseMoveEvent(QMouseEvent* event) { emit mouseMoved(event->position().toPoint()); }

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
  emit mouseReleased(event->button(), event->position().toPoint());
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The press of a double-click also moves the anchor, as the first press did.
  emit mousePressed(event->button(), event->position().toPoint());
  emit doubleClicked();
}

void ImageView::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  // The view is often larger than the scroll box that shows it: the focus
  // frame goes round the part in sight, where a user can see it.
  QStylePainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.rect = visibleRegion().boundingRect().adjusted(1, 1, -1, -1);
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

bool ImageView::event(QEvent* event) {
  // Scrolling moves the view and copies what was drawn, the old frame too;
  // the frame is drawn again where the part in sight is now.
  if (event->type() == QEvent::Move && hasFocus()) update();
  return QLabel::event(event);
}

}  // namespace orvane::controls
