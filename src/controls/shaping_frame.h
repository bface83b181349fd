// ShapingFrame: the frame picture of a shaped window, which gives the window
// holding it its outline. Every horizontal run of pixels not of the
// transparent colour becomes part of the window's region; row 0 and column 0
// never do.
#pragma once

#include <QImage>
#include <QLabel>
#include <QRegion>
#include <optional>
#include <string>

#include "core/color.h"

namespace orvane::controls {

class ShapingFrame : public QLabel {
  Q_OBJECT

 public:
  explicit ShapingFrame(QWidget* parent = nullptr);

  // The picture; the control takes its size.
  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }

  core::Color transparentColor() const { return transparent_color_; }
  // Only stores the colour; buildRegion uses it.
  void setTransparentColor(core::Color color) { transparent_color_ = color; }

  // Rebuilds the region from the picture. Throws core::GraphicError when the
  // control holds no picture; the previous region then stays.
  void buildRegion();
  // Gives a copy of the region to the window holding the control as its mask.
  // Does nothing before a region was built.
  void applyRegion();

  const std::optional<QRegion>& region() const { return region_; }

 private:
  QImage picture_;
  core::Color transparent_color_ = 0;
  std::optional<QRegion> region_;
};

// A shaped window whose frame picture did not load.
std::string FramePictureMissing();

}  // namespace orvane::controls
