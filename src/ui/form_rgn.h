// TFormRgn: a picture control that shapes the window holding it. Every
// horizontal run of pixels not of TransparentColor becomes part of the
// window's region; row 0 and column 0 never do.
#pragma once

#include <QImage>
#include <QLabel>
#include <QRegion>
#include <optional>

#include "core/color.h"

namespace orvane::ui {

class TFormRgn : public QLabel {
  Q_OBJECT

 public:
  explicit TFormRgn(QWidget* parent = nullptr);

  // The picture; the control takes its size.
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return FPicture; }

  core::Color TransparentColor() const { return FTransparentColor; }
  // Only stores the colour; BuildRegion uses it.
  void SetTransparentColor(core::Color color) { FTransparentColor = color; }

  // Rebuilds the region from the picture. Throws core::GraphicError when the
  // control holds no picture; the previous region then stays.
  void BuildRegion();
  // Gives a copy of the region to the window holding the control as its mask.
  // Does nothing before a region was built.
  void ApplyRegion();

  const std::optional<QRegion>& Region() const { return FRegion; }

 private:
  QImage FPicture;
  core::Color FTransparentColor = 0;
  std::optional<QRegion> FRegion;
};

}  // namespace orvane::ui
