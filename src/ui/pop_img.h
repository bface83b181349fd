// TPopImg: the Draft View, a shaped, borderless popup showing the whole
// result picture shrunk to fit inside a speech-balloon frame. It never takes
// the focus; leaving its panel fades it out.
#pragma once

#include <QImage>
#include <QWidget>

namespace orvane::ui {

class TFormRgn;

// The picture area of the popup: centres its picture, shrinking one that is
// larger than the area with its proportions kept.
class TFitImage : public QWidget {
  Q_OBJECT

 public:
  explicit TFitImage(QWidget* parent = nullptr);
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return FPicture; }
  // Where the picture is drawn, in the control's coordinates.
  QRect PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage FPicture;
};

class TPopImg : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTopMargin = 41;
  static constexpr int kMargin = 11;

  explicit TPopImg(QWidget* parent = nullptr);

  // Shapes the popup from its frame picture (the top-left pixel's colour is
  // transparent). Errors are shown in the error box.
  void FormCreate();

  // Shows the popup without activating it, topmost, its top-left at `pos`.
  void ShowAt(QPoint pos, const QImage& picture);
  // Fades the popup out where the window system can make windows
  // translucent, then hides it; elsewhere hides it at once.
  void FadeOut();

  TFormRgn* FormRgn1 = nullptr;
  TFitImage* Image1 = nullptr;
};

// True where the window system can change a window's opacity.
bool WindowOpacitySupported();

}  // namespace orvane::ui
