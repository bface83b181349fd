// DraftViewPopup: a shaped, borderless popup showing the whole result
// picture shrunk to fit inside a speech-balloon frame, shown while the
// pointer is over the result view's "Draft View" tag. It never takes the
// focus; leaving the tag fades it out.
#pragma once

#include <QImage>
#include <QWidget>

namespace orvane::controls {
class FitImage;
class ShapingFrame;
}  // namespace orvane::controls

namespace orvane::ui {

class DraftViewPopup : public QWidget {
  Q_OBJECT

 public:
  // Margins of the picture area inside the frame.
  static constexpr int kTopMargin = 41;
  static constexpr int kMargin = 11;

  // Created hidden and shaped from its frame picture (an error is shown in
  // the error box and leaves the popup unshaped).
  explicit DraftViewPopup(QWidget* parent = nullptr);

  // Shows the popup without activating it, topmost, its top-left at `pos`.
  void showAt(QPoint pos, const QImage& picture);
  // Fades the popup out where the window system can make windows
  // translucent, then hides it; elsewhere hides it at once.
  void fadeOut();

  controls::FitImage* pictureArea() const { return picture_area_; }

 private:
  void shapeFromFrame();

  controls::ShapingFrame* frame_;
  controls::FitImage* picture_area_;
};

// True where the window system can change a window's opacity.
bool WindowOpacitySupported();

}  // namespace orvane::ui
