// CropFrame: where a side-cut or a boxed picture falls, shown over the source picture and moved
// by hand. It lies over the whole image view that holds the picture and draws, from the job's
// own plan (core::PlanResize), either the part a side-cut keeps (the rest shaded), or for a box a
// small drawing of the canvas in the corner of the view in sight with the picture at its place.
// The pointer drags the frame, the wheel zooms a side-cut, a double-click centres it; the arrow
// keys, + and −, and Home do the same from the keyboard. What falls outside the frame (presses,
// double-clicks, the wheel, any press of the middle button) goes on to the view beneath, which
// pans and picks colours as it always has. Nothing is resampled: the frame is drawn over the
// picture already shown.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QWidget>
#include <optional>

#include "core/job.h"
#include "core/resize_plan.h"

namespace orvane::controls {

class ImageView;

class CropFrame : public QWidget {
  Q_OBJECT

 public:
  // Where the crop falls: the job's position (0..1 along each axis) and side-cut zoom.
  struct Crop {
    double x = 0.5;
    double y = 0.5;
    double zoom = 1;
    bool operator==(const Crop&) const = default;
  };
  // What the frame shows for the job it was given.
  enum class Shows { Nothing, KeptPart, Place };

  // Steps of the keys: an arrow, Shift with an arrow, and + or −.
  static constexpr double kStep = 0.01;
  static constexpr double kLargeStep = 0.1;
  static constexpr double kZoomStep = 0.25;

  // Lies over `view` (its parent) and follows its size.
  explicit CropFrame(ImageView* view);

  // The job whose crop this is (its own position and zoom are not read) and the size of the
  // picture shown, in the view's pixels. The frame hides itself when there is nothing to place:
  // no picture, a mode other than box and side-cut, a box that fills the canvas, or settings
  // the plan refuses.
  void setJob(const core::ResizeSettings& settings, QSize picture);

  Crop crop() const { return crop_; }
  // Sets the crop, each part pulled into its range; cropChanged when it changed.
  void setCrop(Crop crop);
  // The middle, not zoomed.
  void centre() { setCrop(Crop{}); }
  // Scrolls the scroll box that shows the picture, if any, until the part kept is in sight.
  void bringIntoSight();
  // `settings` with this crop's position and zoom.
  core::ResizeSettings applyTo(core::ResizeSettings settings) const;

  Shows shows() const { return shows_; }
  // Where the frame takes the pointer, in its own (the picture's) pixels: the part kept, or the
  // drawing of the canvas; empty when it shows nothing.
  QRectF hitRect() const;
  // The text a screen reader gives as the frame's value ("位置 30 %、50 %、ズーム 1.5×").
  QString valueText() const;

 signals:
  void cropChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The drawing of the canvas in a box: the canvas and the picture on it, in this widget's
  // pixels, at the top-right corner of the part in sight.
  struct CanvasDrawing {
    QRectF canvas;
    QRectF picture;
  };

  void replan();
  CanvasDrawing canvasDrawing() const;
  // The part a side-cut keeps, in the picture's pixels.
  QRectF keptPart() const;
  // How far the position moves for one pixel of the pointer along each axis; 0 along an axis
  // with no room to move in.
  QPointF positionPerPixel() const;
  // Moves the position by (dx, dy), along the axes that have room only.
  void nudge(double dx, double dy);
  void zoomBy(int steps);
  bool zooms() const;
  void tellAssistiveTechnology();

  ImageView* view_;
  core::ResizeSettings settings_;
  QSize picture_;
  Crop crop_;
  std::optional<core::ResizePlan> plan_;
  Shows shows_ = Shows::Nothing;
  // A drag: where it started and the position then.
  bool dragging_ = false;
  QPointF drag_from_;
  Crop drag_start_;
  // The wheel's turn not yet a whole zoom step (touchpads send small parts).
  int wheel_rest_ = 0;
  // A small copy of the picture for the canvas drawing, and the picture it was made from.
  mutable QImage thumbnail_;
  mutable qint64 thumbnail_of_ = 0;
};

}  // namespace orvane::controls
