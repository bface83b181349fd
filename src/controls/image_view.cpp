// The picture views' widget.
#include "image_view.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPixmap>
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

}  // namespace orvane::controls
