// FitImage: a picture area that centres its picture, shrinking one that is
// larger than the area with its proportions kept; a smaller picture is shown
// at its own size.
#pragma once

#include <QImage>
#include <QWidget>

namespace orvane::controls {

class FitImage : public QWidget {
  Q_OBJECT

 public:
  explicit FitImage(QWidget* parent = nullptr);

  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }
  // Where the picture is drawn, in the control's coordinates; empty without one.
  QRect pictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace orvane::controls
