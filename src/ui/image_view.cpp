// The picture views' widget.
#include "image_view.h"

#include <QMouseEvent>
#include <QPixmap>
#include <cstring>

namespace orvane::ui {

// Shows a picture unscaled in a label and passes mouse input on as signals. SetBitmap sends pixels
// through BitmapToImage to SetImage, or goes to SetEmpty when there are none; both keep FImage and
// the shown pixmap in step.
QImage BitmapToImage(const core::Bitmap& bitmap) {
  // Qt's BGR888 rows are the bitmap's rows, padded to 4 bytes.
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_BGR888);
  // Copies whole strides, padding included: a row 3 pixels wide is 9 bytes, padded to 12.
  for (int y = 0; y < bitmap.Height(); ++y)
    std::memcpy(image.scanLine(y), bitmap.ScanLine(y), bitmap.Stride());
  return image;
}

TImageView::TImageView(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Without tracking, moves arrive only while a button is held, so MouseMove reports drags.
  setMouseTracking(false);
  setCursor(Qt::SizeAllCursor);
  setScaledContents(false);
}

void TImageView::SetBitmap(const core::Bitmap& bitmap) {
  if (bitmap.Empty()) {
    // Negative sides become 0.
    SetEmpty(std::max(bitmap.Width(), 0), std::max(bitmap.Height(), 0));
    return;
  }
  SetImage(BitmapToImage(bitmap));
}

void TImageView::SetImage(const QImage& image) {
  FImage = image;
  setPixmap(QPixmap::fromImage(image));
  resize(image.size());
}

void TImageView::SetEmpty(int width, int height) {
  FImage = QImage();
  setPixmap(QPixmap());
  resize(width, height);
}

void TImageView::mousePressEvent(QMouseEvent* event) {
  emit MouseDown(event->button(), event->position().toPoint());
}

void TImageView::mouseMoveEvent(QMouseEvent* event) { emit MouseMove(event->position().toPoint()); }

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
  emit MouseUp(event->button(), event->position().toPoint());
}

void TImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The press of a double-click also moves the anchor, as the first press did.
  emit MouseDown(event->button(), event->position().toPoint());
  // Emitted after MouseDown, so the anchor is already set when listeners get it.
  emit DoubleClick();
}

}  // namespace orvane::ui
