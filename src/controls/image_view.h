// ImageView: an auto-sizing picture inside a scroll box, reporting mouse
// presses, moves, releases and double-clicks in the picture's own pixel
// coordinates, so the window can pan it and pick colours from it.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPoint>

#include "core/bitmap.h"

namespace orvane::controls {

class ImageView : public QLabel {
  Q_OBJECT

 public:
  explicit ImageView(QWidget* parent = nullptr);

  // Shows the bitmap and takes its size.
  void setBitmap(const core::Bitmap& bitmap);
  // Shows an image and takes its size (for pictures that are no bitmaps).
  void setImage(const QImage& image);
  // Takes a size without a picture (the 1 x 1 of an empty view).
  void setEmpty(int width, int height);
  // The picture shown; null when the view is empty.
  const QImage& image() const { return image_; }

 signals:
  void mousePressed(Qt::MouseButton button, QPoint pos);
  void mouseMoved(QPoint pos);
  void mouseReleased(Qt::MouseButton button, QPoint pos);
  void doubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void tellAssistiveTechnology();

  QImage image_;
};

// A QImage of the bitmap (a deep copy).
QImage BitmapToImage(const core::Bitmap& bitmap);

}  // namespace orvane::controls
