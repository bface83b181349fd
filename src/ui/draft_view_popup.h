// DraftViewPopup: a shaped, borderless popup showing the whole result
// picture shrunk to fit inside a speech-balloon frame, shown while the
// pointer is over the result view's "Draft View" tag. It never takes the
// focus; leaving the tag fades it out.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace orvane::controls {
class FitImage;
class ShapingFrame;
}  // namespace orvane::controls

namespace orvane::ui {

// True where the window system can change a window's opacity.
bool WindowOpacitySupported();

class DraftViewPopup : public QWidget {
  Q_OBJECT

 public:
  // Margins of the picture area inside the frame.
  static constexpr int kTopMargin = 41;
  static constexpr int kMargin = 11;

  // Created hidden and shaped from its frame picture (an error is shown in
  // the error box and leaves the popup unshaped). `fades`: whether leaving
  // fades it out; by default where the window system can make windows
  // translucent.
  explicit DraftViewPopup(bool fades = WindowOpacitySupported(), QWidget* parent = nullptr);

  // Shows the popup without activating it, topmost, its top-left at `pos`;
  // a fade under way stops.
  void showAt(QPoint pos, const QImage& picture);
  // Fades the popup out, one opacity step of 256 per millisecond tick of
  // the event loop, each sent to the window system at once, so that every
  // step reaches the screen and the window stays responsive; then hides it. Without fading it hides at once.
  void fadeOut();
  // The opacity step of a fade under way (255 .. 0), or -1.
  int fadeLevel() const { return fade_level_; }

  controls::FitImage* pictureArea() const { return picture_area_; }

 private:
  void shapeFromFrame();

  void stepFade();

  bool fades_;
  controls::ShapingFrame* frame_;
  controls::FitImage* picture_area_;
  QTimer fade_timer_;
  int fade_level_ = -1;
};

}  // namespace orvane::ui
