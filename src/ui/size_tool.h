// SizeTool: the small shaped, translucent size calculator that floats by the
// size tool toggle of the settings area. It derives a destination size from
// a zoom percentage of the source picture, or from pixel sizes locked to the
// source's aspect ratio, and hands each size it arrives at to the window
// through sizeChosen.
#pragma once

#include <QSize>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace orvane::controls {
class CloseCross;
class ShapingFrame;
class SpinEdit;
}  // namespace orvane::controls

namespace orvane::ui {

class SizeTool : public QWidget {
  Q_OBJECT

 public:
  // `source_size` gives the source picture's size (1 x 1 without one);
  // `destination_size` the window's destination size as it stands. Both are
  // asked whenever the tool needs them. Created hidden, shaped, at 100 %.
  SizeTool(std::function<QSize()> source_size, std::function<QSize()> destination_size);

  // Places the tool 12 pixels left of and 15 below `anchor`, the toggle
  // button's top-left corner in screen coordinates.
  void placeAt(QPoint anchor);

  // The zoom, the pixel boxes and their buttons, for the window's tests.
  QSlider* zoomSlider() const { return zoom_slider_; }
  QLineEdit* zoomText() const { return zoom_text_; }
  controls::SpinEdit* widthBox() const { return width_box_; }
  controls::SpinEdit* heightBox() const { return height_box_; }

 signals:
  // A size the user arrived at; the window makes it the destination size.
  void sizeChosen(int width, int height);
  // The close cross was clicked, or Escape pressed in the tool.
  void closeRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void shapeFromFrame();
  // The zoom's percentage into the text and, when the user moved it, into
  // the destination size.
  void zoomChanged(bool by_user);
  void zoomTextEntered();
  void zoomToActualSize();
  void pixelTabShown();
  // Keeps the other box at the source's aspect; hands both sizes on.
  void lockAspect(controls::SpinEdit* self, controls::SpinEdit* other, int self_size,
                  int other_size);
  void pixelsToActualSize();

  std::function<QSize()> source_size_;
  std::function<QSize()> destination_size_;
  controls::ShapingFrame* frame_;
  QTabWidget* tabs_;
  QWidget* zoom_tab_;
  QWidget* pixel_tab_;
  QSlider* zoom_slider_;
  QLineEdit* zoom_text_;
  QPushButton* zoom_actual_size_;
  controls::SpinEdit* width_box_;
  controls::SpinEdit* height_box_;
  QPushButton* pixels_actual_size_;
  controls::CloseCross* close_cross_;
  // Set while the pixel boxes are being updated, so that the changes this
  // tool makes to them do not start the aspect lock again.
  bool updating_ = false;
};

}  // namespace orvane::ui
