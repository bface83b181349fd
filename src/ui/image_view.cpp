// The picture views' widget.
#include "image_view.h"

#include <QMouseEvent>
#include <QPixmap>

namespace orvane::ui {

QImage BitmapToImage(const core::Bitmap& bitmap) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* in = bitmap.ScanLine(y);
    uchar* out = image.scanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      out[x * 3 + 0] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3 + 0];
    }
  }
  return image;
}

TImageView::TImageView(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setMouseTracking(false);
  setCursor(Qt::SizeAllCursor);
  setScaledContents(false);
}

void TImageView::SetBitmap(const core::Bitmap& bitmap) {
  if (bitmap.Empty()) {
    SetEmpty(std::max(bitmap.Width(), 0), std::max(bitmap.Height(), 0));
    return;
  }
  SetImage(BitmapToImage(bitmap));
}

void TImageView::SetImage(const QImage& image) {
  setPixmap(QPixmap::fromImage(image));
  resize(image.size());
}

void TImageView::SetEmpty(int width, int height) {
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
  emit DoubleClick();
}

}  // namespace orvane::ui
